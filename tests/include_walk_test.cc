#include "expansion/include_walk.h"

#include <gtest/gtest.h>

#include "expansion/path_lookup.h"
#include "expansion/posix_file_system.h"
#include "tests/test_support.h"

namespace velkaro {
namespace {

using test::Counts;
using test::CurrentDirectory;
using test::Recorder;
using test::TempTree;
using Lines = std::vector<std::string>;

class IncludeWalkTest : public ::testing::Test {
 protected:
  // Runs Begin over the given root entries, appended to what the list holds.
  void Run(const Lines& roots) {
    for (const auto& root : roots) recorder_.files.Append(root);
    PosixFileSystem fs;
    ExpandFileList(recorder_.Targets(), fs);
  }

  // Runs and expects the run to end with the given error text.
  template <typename Error>
  void RunExpecting(const Lines& roots, const std::string& message) {
    try {
      Run(roots);
      ADD_FAILURE() << "the run completed";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), message);
    }
  }

  std::string Path(std::string_view relative) const {
    return tree_.Folder() + std::string(relative);
  }

  TempTree tree_;
  Recorder recorder_;
};

TEST_F(IncludeWalkTest, WorkedRun) {
  tree_.Write("proj/main",
              "// start\r\n#include \"code\\world\"\r\n#include \"extra\\start.dmp\"\r\n"
              "#define LAST\r\n");
  tree_.Write("proj/code/world", "hello world\r\n\r\n");
  recorder_.code.Append("CodeMemo");

  Run({Path("proj\\main")});

  EXPECT_EQ(recorder_.progress,
            (std::vector<Counts>{{1, 10, 1}, {2, 23, 2}, {3, 25, 2}, {3, 25, 2}, {4, 39, 2}}));
  EXPECT_EQ(recorder_.code.lines, (Lines{"// start", "hello world", "", "#define LAST"}));
  EXPECT_EQ(recorder_.files.entries, (Lines{Path("proj\\main"), "code\\world"}));
  EXPECT_TRUE(recorder_.messages.shown.empty());
}

TEST_F(IncludeWalkTest, WalksDepthFirstInReadingOrder) {
  tree_.Write("root.dme", "r1\n#include \"a\\a.dm\"\nr2\n#include \"b.dm\"\nr3\n");
  tree_.Write("a/a.dm", "a1\n#include \"deep/c.dm\"\na2\n");
  tree_.Write("a/deep/c.dm", "c1\n");
  tree_.Write("b.dm", "b1\n#include \"a/deep/c.dm\"\n");

  Run({Path("root.dme")});

  EXPECT_EQ(recorder_.code.lines, (Lines{"r1", "a1", "c1", "a2", "r2", "b1", "c1", "r3"}));
  EXPECT_EQ(recorder_.files.entries,
            (Lines{Path("root.dme"), "a\\a.dm", "deep/c.dm", "b.dm", "a/deep/c.dm"}));
  // One call per code line and one after each of the four followed includes.
  EXPECT_EQ(recorder_.progress.size(), 12u);
  EXPECT_EQ(recorder_.progress.back(), (Counts{8, 8 * 4, 5}));
}

TEST_F(IncludeWalkTest, RunsWithoutLinesMakeNoProgressCalls) {
  tree_.Write("empty.dme", "");
  tree_.Write("maps.dme", "#include \"maps\\a.dmp\"\r\n#include \"b.dmpx\"\r\n");
  recorder_.code.Append("CodeMemo");
  Run({});
  EXPECT_TRUE(recorder_.code.lines.empty());
  Run({Path("empty.dme"), Path("maps.dme")});
  EXPECT_TRUE(recorder_.code.lines.empty());
  EXPECT_EQ(recorder_.files.entries.size(), 2u);
  EXPECT_TRUE(recorder_.progress.empty());
}

TEST_F(IncludeWalkTest, SecondRunWalksTheAppendedNamesAsRootsFromTheCurrentDirectory) {
  tree_.Write("proj/main.dme", "m\n#include \"code\\a.dm\"\n");
  tree_.Write("proj/code/a.dm", "a\n");
  const CurrentDirectory here(tree_.root() / "proj");

  Run({Path("proj/main.dme")});
  EXPECT_EQ(recorder_.code.lines, (Lines{"m", "a"}));
  Run({});
  EXPECT_EQ(recorder_.code.lines, (Lines{"m", "a", "a"}));
  EXPECT_EQ(recorder_.files.entries, (Lines{Path("proj/main.dme"), "code\\a.dm", "code\\a.dm"}));
}

TEST_F(IncludeWalkTest, NamesWithoutSeparatorsShowThePathError) {
  tree_.Write("main", "#include \"world\"\n");
  tree_.Write("world", "w\n");
  const CurrentDirectory here(tree_.root());

  Run({"main"});

  EXPECT_EQ(recorder_.code.lines, (Lines{"w"}));
  // Once for the root's folder and twice for the include in a file found as
  // "main"; "world" is then found from the current directory.
  EXPECT_EQ(recorder_.messages.shown, (Lines(3, std::string(kPathErrorMessage))));
}

TEST_F(IncludeWalkTest, MissingFileEndsTheRunAndKeepsWhatWasAdded) {
  tree_.Write("proj/main.dme", "before\n#include \"code\\gone.dm\"\nafter\n");
  RunExpecting<FileError>(
      {Path("proj/main.dme")},
      "Cannot open file \"" + Path("proj/code\\gone.dm") + "\". No such file or directory");
  EXPECT_EQ(recorder_.code.lines, (Lines{"before"}));
  EXPECT_EQ(recorder_.files.entries, (Lines{Path("proj/main.dme"), "code\\gone.dm"}));
  EXPECT_EQ(recorder_.progress, (std::vector<Counts>{{1, 8, 1}}));
  EXPECT_EQ(recorder_.messages.shown.size(), 1u);
}

TEST_F(IncludeWalkTest, EmptyOrAbsoluteNamesAreNotFound) {
  tree_.Write("a.dm", "#include \"unclosed\n");
  tree_.Write("b.dm", "#include \"" + Path("a.dm") + "\"\n");
  RunExpecting<FileError>({Path("a.dm")},
                          "Cannot open file \"" + Path("") + "\". No such file or directory");
  EXPECT_EQ(recorder_.files.entries.back(), "");
  recorder_.files.entries.clear();
  RunExpecting<FileError>({Path("b.dm")}, "Cannot open file \"" + Path("") + Path("a.dm") +
                                              "\". No such file or directory");
}

TEST_F(IncludeWalkTest, CycleEndsTheRunNamingTheChain) {
  tree_.Write("main.dme", "m\n#include \"a.dm\"\n");
  tree_.Write("a.dm", "a\n#include \"sub\\b.dm\"\n");
  tree_.Write("sub/b.dm", "b\n#include \"../A.DM\"\n");
  RunExpecting<IncludeCycleError>({Path("main.dme")}, "Include cycle: \"" + Path("a.dm") +
                                                          "\" -> \"" + Path("sub\\b.dm") +
                                                          "\" -> \"" + Path("sub\\../A.DM") + "\"");
  EXPECT_EQ(recorder_.code.lines, (Lines{"m", "a", "b"}));
  EXPECT_EQ(recorder_.files.entries, (Lines{Path("main.dme"), "a.dm", "sub\\b.dm", "../A.DM"}));
}

// The name of the i-th file of a chain.
std::string Link(int i) {
  std::string name = "f";
  name += std::to_string(i);
  return name;
}

TEST_F(IncludeWalkTest, DeepChainsNeedNoCallStack) {
  constexpr int kDepth = 20'000;
  for (int i = 0; i < kDepth; ++i) {
    tree_.Write(Link(i), "line\n#include \"" + Link(i + 1) + "\"\n");
  }
  tree_.Write(Link(kDepth), "last\n");
  Run({Path("f0")});
  EXPECT_EQ(recorder_.code.lines.size(), kDepth + 1u);
  EXPECT_EQ(recorder_.code.lines.back(), "last");
  EXPECT_EQ(recorder_.files.entries.size(), kDepth + 1u);
}

}  // namespace
}  // namespace velkaro
