// The tree read on its own thread is the tree read in place: the same
// definitions, owners and places, across many batches and files; its batches
// are filled again once read; running out of memory there ends the tree's
// reading, not the walk.

#include "dm/object_tree/tree_read_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

namespace {

// While set, every allocation on a thread other than the tests' own fails,
// as it would where memory ran out while the tree was being read.
std::atomic<bool> fail_other_threads{false};
const std::thread::id tests_thread = std::this_thread::get_id();

}  // namespace

void* operator new(std::size_t size) {
  if (fail_other_threads.load() && std::this_thread::get_id() != tests_thread)
    throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace velkaro::dm {
namespace {

// Feeds both readers the same run: enough lines and files for many batches,
// each file included in the one before and left again, and one line longer
// than a batch.
template <typename Reader>
void FeedRun(Reader& reader) {
  reader.Clear();
  for (int file = 0; file < 300; ++file) {
    reader.FileBegins("code/file" + std::to_string(file) + ".dm", {});
    if (file == 150) reader.Read("// " + std::string(1 << 20, 'x'));
    for (int type = 0; type < 100; ++type) {
      reader.Read("/obj/t" + std::to_string(file) + "_" + std::to_string(type));
      reader.Read("\tvar/x = 1");
      reader.Read("\tproc/f()");
      reader.Read("\t\treturn " + std::string(static_cast<std::size_t>(type), 'x'));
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
  // Those that wait, the one read and the one filled.
  EXPECT_LE(reading.BatchesMade(), 18u);
}

TEST(TreeReadThreadTest, RunningOutOfMemoryEndsTheTreeButNotTheWalk) {
  TreeReader reader;
  TreeReadThread reading(reader);
  fail_other_threads = true;
  // The walk hands over many more batches than may wait: it would wait for
  // ever, were the failed thread to stop taking them.
  FeedManyBatches(reading);
  const bool complete = reading.Finish();
  fail_other_threads = false;
  EXPECT_FALSE(complete);
  EXPECT_FALSE(reading.Finish());
}

}  // namespace
}  // namespace velkaro::dm
