// A file that is gone or has turned into something else between the lookup
// finding it and the walk opening it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "expansion/posix_file_system.h"
#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

using Lines = std::vector<std::string>;

// The real file system, except that the first time the lookup finds the
// victim, the victim is changed before anyone can open it.
class SwappingFileSystem : public FileSystem {
 public:
  SwappingFileSystem(std::string victim, std::function<void(const std::string&)> swap)
      : victim_(std::move(victim)), swap_(std::move(swap)) {}

  bool IsFile(std::string_view path) override {
    const bool found = real_.IsFile(path);
    if (found && path == victim_ && !swapped_) {
      swapped_ = true;
      swap_(victim_);
    }
    return found;
  }
  FileContent ReadFile(std::string_view path) override { return real_.ReadFile(path); }
  std::string FullPath(std::string_view path) override { return real_.FullPath(path); }
  std::string MissingFileReason() override { return real_.MissingFileReason(); }

  bool swapped() const { return swapped_; }

 private:
  PosixFileSystem real_;
  std::string victim_;
  std::function<void(const std::string&)> swap_;
  bool swapped_ = false;
};

struct Swap {
  const char* name;
  std::function<void(const std::string&)> replace;
  const char* reason;
};

void PrintTo(const Swap& param, std::ostream* out) { *out << param.name; }

void Unlink(const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }

const Swap kSwaps[] = {
    {"Deleted", Unlink, "No such file or directory"},
    {"Fifo",
     [](const std::string& path) {
       Unlink(path);
       ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
     },
     "Not a regular file"},
    {"DeviceLink",
     [](const std::string& path) {
       Unlink(path);
       std::filesystem::create_symlink("/dev/zero", path);
     },
     "Not a regular file"},
    {"Folder",
     [](const std::string& path) {
       Unlink(path);
       std::filesystem::create_directory(path);
     },
     "Not a regular file"},
};

class SwappedFileTest : public ::testing::TestWithParam<Swap> {};

TEST_P(SwappedFileTest, EndsTheRunNamingTheFileAndKeepsWhatWasAdded) {
  test::TempTree tree;
  const std::string root = tree.Write("main.dm", "main 1\n#include \"mid.dm\"\nmain 2\n");
  tree.Write("mid.dm", "mid 1\n#include \"gone.dm\"\nmid 2\n");
  const std::string victim = tree.Write("gone.dm", "gone 1\n");
  SwappingFileSystem fs(victim, GetParam().replace);

  const Outcome outcome = Flatten({root}, fs);

  ASSERT_TRUE(fs.swapped());
  EXPECT_EQ(outcome.end, Outcome::End::kFileError);
  EXPECT_EQ(outcome.error, "Cannot open file \"" + victim + "\". " + GetParam().reason);
  EXPECT_EQ(outcome.recorder.code.lines, (Lines{"main 1", "mid 1"}));
  EXPECT_EQ(outcome.recorder.files.entries(), (Lines{root, "mid.dm", "gone.dm"}));
  EXPECT_EQ(outcome.recorder.progress.size(), 2u);
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedFileTest, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkaro::fault
