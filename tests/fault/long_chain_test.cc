// A chain of includes on the disk, each file opened and closed in turn; on
// Linux far deeper than any call stack would take.

#include <gtest/gtest.h>

#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

#ifdef _WIN32
// Files are made and opened far more slowly there, under Wine above all. The
// walk's independence of the call stack is shown on every platform by the
// in-memory deep chain (tests/include_walk_test.cc).
constexpr int kChainLength = 2'000;
#else
constexpr int kChainLength = 100'000;
#endif
// Each folder holds a few hundred files of the chain and the folder of the
// next few hundred: file systems that look names up by scanning a folder
// (Wine's, over a case-sensitive disk) slow down steeply as one folder grows.
constexpr int kFilesPerFolder = 250;

std::string ChainFile(int index) { return std::to_string(index).insert(0, 1, 'f').append(".dm"); }

// What the i-th file of the chain includes: the next one, beside it or in
// the folder below.
std::string NextName(int index) {
  const int next = index + 1;
  return next % kFilesPerFolder == 0 ? "d\\" + ChainFile(next) : ChainFile(next);
}

TEST(LongChainTest, FlattensALongChainOfFiles) {
  test::TempTree tree;
  std::string folder = "chain/";
  for (int i = 0; i < kChainLength; ++i) {
    if (i > 0 && i % kFilesPerFolder == 0) folder += "d/";
    std::string content = "line " + std::to_string(i) + "\n";
    if (i + 1 < kChainLength) content += "#include \"" + NextName(i) + "\"\n";
    tree.Write(folder + ChainFile(i), content);
  }
  const std::string root = tree.Folder() + "chain/" + ChainFile(0);
  const auto fs = NativeFileSystem();

  const Outcome outcome = Flatten({root}, *fs);

  ASSERT_EQ(outcome.end, Outcome::End::kCompleted) << outcome.error;
  const auto& lines = outcome.recorder.code.lines;
  const auto& files = outcome.recorder.files.entries();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kChainLength));
  ASSERT_EQ(files.size(), static_cast<std::size_t>(kChainLength));
  for (int i = 0; i < kChainLength; ++i) {
    ASSERT_EQ(lines[i], "line " + std::to_string(i));
    if (i > 0) {
      ASSERT_EQ(files[i], NextName(i - 1));
    }
  }
  // One call per line and one per followed include.
  EXPECT_EQ(outcome.recorder.progress.size(), 2u * kChainLength - 1);
  EXPECT_EQ(outcome.recorder.progress.back(),
            (test::Counts{lines.size(), outcome.recorder.code.ByteCount(), files.size()}));
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

}  // namespace
}  // namespace velkaro::fault
