// The tree read on its own thread is the tree read in place: the same
// definitions, owners and places, across many batches and files, and
// whatever lines end in and however the walk skips some; its batches are
// filled again once read; running out of memory there ends the tree's
// reading, not the walk.

#include "dm/object_tree/tree_read_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/line_cutter.h"
#include "tests/other_thread_allocation_failure.h"

namespace velkaro::dm {
namespace {

// A file's content and its lines, which view it.
struct HeldFile {
  std::string content;
  std::vector<std::string_view> lines;

  explicit HeldFile(const std::vector<std::string>& text) {
    for (const std::string& line : text) content += line + "\n";
    std::size_t start = 0;
    for (const std::string& line : text) {
      lines.push_back(std::string_view(content).substr(start, line.size()));
      start += line.size() + 1;
    }
  }
};

// Feeds both readers the same run: enough lines and files for many batches,
// each file included in the one before and left again; files of a few bytes
// nested deep; lines longer than a batch, one too long to be handed over as
// its place in its file; and lines that are not in their file's content.
template <typename Reader>
void FeedRun(Reader& reader) {
  reader.Clear();
  // Each content lives until its file ends, as the walk's do.
  std::deque<HeldFile> held_files;
  const HeldFile tiny({"/a", "\tb()"});
  for (int file = 0; file < 300; ++file) {
    std::vector<std::string> text;
    if (file == 150) text.push_back("// " + std::string(1 << 20, 'x'));
    if (file == 151) text.push_back("/* " + std::string(3 << 20, 'x'));
    if (file == 151) text.push_back("*/");
    for (int type = 0; type < 100; ++type) {
      text.push_back("/obj/t" + std::to_string(file) + "_" + std::to_string(type));
      text.push_back("\tvar/x = 1");
      text.push_back("\tproc/f()");
      text.push_back("\t\treturn " + std::string(static_cast<std::size_t>(type), 'x'));
    }
    const HeldFile& held = held_files.emplace_back(text);
    reader.FileBegins("code/file" + std::to_string(file) + ".dm", held.content);
    for (const std::string_view line : held.lines) reader.Read(line);
    if (file % 50 == 0) {
      for (int depth = 0; depth < 40; ++depth) {
        reader.FileBegins("code/tiny.dm", tiny.content);
        reader.Read(tiny.lines[0]);
      }
      for (int depth = 0; depth < 40; ++depth) {
        reader.Read(tiny.lines[1]);
        reader.FileEnds();
      }
    }
    if (file % 2 == 1) {
      reader.FileEnds();
      reader.LinesFrom(7);
      reader.Read("/mob/back" + std::to_string(file));
      reader.FileEnds();
    }
  }
}

TEST(TreeReadThreadTest, ReadsTheTreeAsTheReaderDoes) {
  TreeReader direct;
  FeedRun(direct);
  TreeReader threaded;
  TreeReadThread reading(threaded);
  FeedRun(reading);
  ASSERT_TRUE(reading.Finish());
  EXPECT_TRUE(reading.Finish());

  const ObjectTree& expected = direct.Tree();
  const ObjectTree& tree = threaded.Tree();
  ASSERT_EQ(tree.Definitions().size(), expected.Definitions().size());
  ASSERT_GT(tree.Definitions().size(), 80'000u);
  for (std::size_t id = 0; id < tree.Definitions().size(); ++id) {
    const Definition& definition = tree.Definitions()[id];
    ASSERT_EQ(tree.PathOf(definition), expected.PathOf(expected.Definitions()[id]));
    ASSERT_EQ(definition.run_line(), expected.Definitions()[id].run_line());
    const LinePlace place = tree.PlaceOf(definition.run_line());
    const LinePlace expected_place = expected.PlaceOf(definition.run_line());
    ASSERT_EQ(tree.FileName(place.file), expected.FileName(expected_place.file));
    ASSERT_EQ(place.line, expected_place.line);
    ASSERT_EQ(tree.DefinitionAt(definition.run_line() + 1),
              expected.DefinitionAt(definition.run_line() + 1));
  }
}

// The thread hands lines that follow one another in their file over as one
// stretch and cuts it again: each of these contents, cut by the walk, with
// the lines marked '#' skipped as an include line is (its file read in its
// place) and the lines listed skipped as hidden lines are, must give the
// reader the same lines in the same places.
TEST(TreeReadThreadTest, CutsItsStretchesOfLinesAsTheWalkCutThem) {
  struct Content {
    std::string text;
    std::vector<std::size_t> hidden;
  };
  const std::vector<Content> contents = {
      {"/a\r\n/b\r\n/c", {}},
      {"/a\n/b\n/c\n", {}},
      {"/a\r/b\r\r/c\r", {}},
      {"/a\n\r/b\r\n\n/c\r\r\n/d", {}},
      {"\r\n\r\n/a\r\n\r\n", {}},
      {"\n", {}},
      {"/a\r\n#\r\n/b\r\n#\r\n#\r\n\r\n/c\r\n#", {}},
      {"#\n/a\n/h\n\n/b\n\n\n/c\n/h", {2, 5, 8}},
      {"/a\r\r/b\n\r/c\r\n\r\n/d", {1, 3, 5}},
      {"/a\r\n\r\n/b\r\n\t/h\r\n\t\t/c\r\n\r\n", {1, 3}},
  };
  const HeldFile included({"/included"});
  const auto feed = [&](auto& reader) {
    reader.Clear();
    for (std::size_t file = 0; file < contents.size(); ++file) {
      const Content& content = contents[file];
      reader.FileBegins("code/file" + std::to_string(file) + ".dm", content.text);
      LineCutter lines(content.text);
      std::size_t number = 0;
      for (std::string_view line; lines.Next(line); ++number) {
        if (std::find(content.hidden.begin(), content.hidden.end(), number) != content.hidden.end())
          continue;
        if (line == "#") {
          reader.FileBegins("code/included.dm", included.content);
          reader.Read(included.lines[0]);
          reader.FileEnds();
        } else {
          reader.Read(line);
        }
      }
      reader.FileEnds();
      reader.Read("/after" + std::to_string(file));
    }
  };
  TreeReader direct;
  feed(direct);
  TreeReader threaded;
  TreeReadThread reading(threaded);
  feed(reading);
  ASSERT_TRUE(reading.Finish());

  const ObjectTree& expected = direct.Tree();
  const ObjectTree& tree = threaded.Tree();
  ASSERT_EQ(tree.Definitions().size(), expected.Definitions().size());
  ASSERT_GT(tree.Definitions().size(), 30u);
  for (std::size_t id = 0; id < tree.Definitions().size(); ++id) {
    const Definition& definition = tree.Definitions()[id];
    EXPECT_EQ(tree.PathOf(definition), expected.PathOf(expected.Definitions()[id]));
    ASSERT_EQ(definition.run_line(), expected.Definitions()[id].run_line())
        << tree.PathOf(definition);
    const LinePlace place = tree.PlaceOf(definition.run_line());
    const LinePlace expected_place = expected.PlaceOf(definition.run_line());
    EXPECT_EQ(tree.FileName(place.file), expected.FileName(expected_place.file));
    EXPECT_EQ(place.line, expected_place.line) << tree.PathOf(definition);
  }
}

// Some 10 MB of lines, many more batches than may wait for the thread.
void FeedManyBatches(TreeReadThread& reading) {
  reading.Clear();
  reading.FileBegins("code/big.dm", {});
  const std::string body = "\t\treturn " + std::string(90, 'x');
  for (int type = 0; type < 25'000; ++type) {
    reading.Read("/obj/t" + std::to_string(type));
    reading.Read("\tproc/f()");
    for (int line = 0; line < 4; ++line) reading.Read(body);
  }
  reading.FileEnds();
}

TEST(TreeReadThreadTest, FillsItsBatchesAgainOnceRead) {
  TreeReader reader;
  TreeReadThread reading(reader);
  FeedManyBatches(reading);
  ASSERT_TRUE(reading.Finish());
  EXPECT_EQ(reader.Tree().Definitions().size(), 50'000u);
}

// The walk lets a file's content go once its end, or the run's failure, is
// told: by then the thread has all it needs of the lines.
TEST(TreeReadThreadTest, NeedsNoContentPastItsFilesEndOrTheRunsFailure) {
  for (const bool fails : {false, true}) {
    TreeReader reader;
    TreeReadThread reading(reader);
    reading.Clear();
    HeldFile outer({"/outer", "\tproc/f()", "#"});
    reading.FileBegins("code/outer.dm", outer.content);
    reading.Read(outer.lines[0]);
    reading.Read(outer.lines[1]);
    HeldFile inner({"/inner", "\tvar/v"});
    reading.FileBegins("code/inner.dm", inner.content);
    reading.Read(inner.lines[0]);
    reading.Read(inner.lines[1]);
    if (fails) {
      reading.RunFails();
      std::fill(outer.content.begin(), outer.content.end(), 'x');
    } else {
      reading.FileEnds();
    }
    std::fill(inner.content.begin(), inner.content.end(), 'x');
    ASSERT_TRUE(reading.Finish());
    std::vector<std::string> paths;
    for (const Definition& definition : reader.Tree().Definitions())
      paths.push_back(reader.Tree().PathOf(definition));
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/outer", "/outer/proc/f()", "/inner", "/inner/var/v"}))
        << (fails ? "after the failure" : "after the file's end");
  }
}

TEST(TreeReadThreadTest, RunningOutOfMemoryEndsTheTreeButNotTheWalk) {
  TreeReader reader;
  TreeReadThread reading(reader);
  FailAllocationsOnOtherThreads(true);
  // The walk hands over many more batches than may wait: it would wait for
  // ever, were the failed thread to stop taking them.
  FeedManyBatches(reading);
  const bool complete = reading.Finish();
  FailAllocationsOnOtherThreads(false);
  EXPECT_FALSE(complete);
  EXPECT_FALSE(reading.Finish());
}

}  // namespace
}  // namespace velkaro::dm
