// Include cycles closed through names that differ from the first one in
// letter case, in separators or in the link they go through.

#include <gtest/gtest.h>

#include <filesystem>

#include "expansion/posix_file_system.h"
#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

using Lines = std::vector<std::string>;

struct Closing {
  const char* test_name;
  // What b.dm includes to reach a.dm again.
  const char* include;
};

void PrintTo(const Closing& param, std::ostream* out) { *out << param.test_name; }

const Closing kClosings[] = {
    {"OtherCase", "A.DM"},
    {"BackslashesAndDots", "sub\\..\\A.dm"},
    {"MixedSeparatorsAndCase", "SUB/..\\a.DM"},
    {"DoubledSeparators", "sub//..\\\\A.Dm"},
    {"CurrentFolder", ".\\A.dm"},
    {"SymbolicLink", "link.dm"},
    {"HardLinkInOtherCase", "HARD.dm"},
};

class IncludeCycleTest : public ::testing::TestWithParam<Closing> {
 protected:
  IncludeCycleTest() {
    tree_.MakeFolder("sub");
    MakeLink(tree_, "link.dm", "a.dm");
  }

  test::TempTree tree_;
};

TEST_P(IncludeCycleTest, IsCaughtWhateverNameClosesIt) {
  const std::string include = GetParam().include;
  const std::string root = tree_.Write("a.dm", "a 1\n#include \"B.DM\"\na 2\n");
  tree_.Write("b.dm", "b 1\n#include \"" + include + "\"\nb 2\n");
  std::filesystem::create_hard_link(root, tree_.root() / "hard.dm");
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  EXPECT_EQ(outcome.end, Outcome::End::kIncludeCycle);
  EXPECT_EQ(outcome.error, "Include cycle: \"" + root + "\" -> \"" + tree_.Folder() +
                               "B.DM\" -> \"" + tree_.Folder() + include + "\"");
  EXPECT_EQ(outcome.recorder.code.lines, (Lines{"a 1", "b 1"}));
  EXPECT_EQ(outcome.recorder.files.entries(), (Lines{root, "B.DM", include}));
  EXPECT_EQ(outcome.recorder.progress.size(), 2u);
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

INSTANTIATE_TEST_SUITE_P(Closings, IncludeCycleTest, ::testing::ValuesIn(kClosings),
                         [](const auto& info) { return std::string(info.param.test_name); });

// The chain in the message starts at the file met twice, not at the root.
TEST(IncludeCycleChainTest, NamesOnlyTheFilesOnTheCycle) {
  test::TempTree tree;
  const std::string root = tree.Write("main.dm", "main 1\n#include \"lib\\x.dm\"\nmain 2\n");
  tree.Write("lib/x.dm", "x 1\n#include \"y.dm\"\n");
  tree.Write("lib/y.dm", "y 1\n#include \"Z.dm\"\n");
  tree.Write("lib/z.dm", "z 1\n#include \"X.dm\"\n");
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  const std::string lib = tree.Folder() + "lib\\";
  EXPECT_EQ(outcome.end, Outcome::End::kIncludeCycle);
  EXPECT_EQ(outcome.error, "Include cycle: \"" + lib + "x.dm\" -> \"" + lib + "y.dm\" -> \"" + lib +
                               "Z.dm\" -> \"" + lib + "X.dm\"");
  EXPECT_EQ(outcome.recorder.code.lines, (Lines{"main 1", "x 1", "y 1", "z 1"}));
  EXPECT_EQ(outcome.recorder.files.entries(), (Lines{root, "lib\\x.dm", "y.dm", "Z.dm", "X.dm"}));
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

}  // namespace
}  // namespace velkaro::fault
