// Includes naming objects that are not regular files. None of them may be
// opened: a FIFO without a writer or a device would block or never end.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "expansion/path_lookup.h"
#include "expansion/posix_file_system.h"
#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

using Lines = std::vector<std::string>;

struct Target {
  const char* test_name;
  // The name as the include line writes it.
  const char* include;
  std::function<void(const test::TempTree&)> make;
};

void PrintTo(const Target& param, std::ostream* out) { *out << param.test_name; }

void Fifo(const test::TempTree& tree) { MakeFifo(tree, "pipe.dm"); }
void DeviceLink(const test::TempTree& tree) { MakeLink(tree, "zero.dm", "/dev/zero"); }
void Folder(const test::TempTree& tree) { tree.MakeFolder("folder.dm"); }

const Target kTargets[] = {
    {"Fifo", "pipe.dm", Fifo},
    {"FifoInOtherCase", "PIPE.DM", Fifo},
    {"DeviceLink", "zero.dm", DeviceLink},
    {"DeviceLinkInOtherCase", "sub\\..\\Zero.dm",
     [](const test::TempTree& tree) {
       DeviceLink(tree);
       tree.MakeFolder("sub");
     }},
    {"Folder", "folder.dm", Folder},
    {"FolderInOtherCase", "Folder.DM", Folder},
    {"DanglingLink", "dangling.dm",
     [](const test::TempTree& tree) { MakeLink(tree, "dangling.dm", "nowhere.dm"); }},
    {"LinkLoop", "loop.dm",
     [](const test::TempTree& tree) { MakeLink(tree, "loop.dm", "loop.dm"); }},
    {"Missing", "missing.dm", [](const test::TempTree&) {}},
};

class SpecialFileTest : public ::testing::TestWithParam<Target> {};

TEST_P(SpecialFileTest, IsNeverAFileAndEndsTheRunNamingIt) {
  test::TempTree tree;
  const std::string include = GetParam().include;
  const std::string root = tree.Write("main.dm", "main 1\n#include \"mid.dm\"\nmain 2\n");
  tree.Write("mid.dm", "mid 1\n#include \"" + include + "\"\nmid 2\n");
  GetParam().make(tree);
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  EXPECT_EQ(outcome.end, Outcome::End::kFileError);
  EXPECT_EQ(outcome.error,
            "Cannot open file \"" + tree.Folder() + include + "\". No such file or directory");
  EXPECT_EQ(outcome.recorder.code.lines, (Lines{"main 1", "mid 1"}));
  EXPECT_EQ(outcome.recorder.files.entries(), (Lines{root, "mid.dm", include}));
  EXPECT_EQ(outcome.recorder.progress.size(), 2u);
  // The lookup climbed past the top folder without finding a file.
  EXPECT_EQ(outcome.recorder.messages.shown, (Lines{std::string(kPathErrorMessage)}));
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

TEST_P(SpecialFileTest, IsNeverAFileAsARoot) {
  test::TempTree tree;
  GetParam().make(tree);
  const std::string root = tree.Folder() + GetParam().include;
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  EXPECT_EQ(outcome.end, Outcome::End::kFileError);
  EXPECT_EQ(outcome.error, "Cannot open file \"" + root + "\". No such file or directory");
  EXPECT_TRUE(outcome.recorder.code.lines.empty());
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

INSTANTIATE_TEST_SUITE_P(Targets, SpecialFileTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace velkaro::fault
