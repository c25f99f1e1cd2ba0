// A chain of includes far deeper than any call stack would take.

#include <gtest/gtest.h>

#include "expansion/posix_file_system.h"
#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

constexpr int kChainLength = 100'000;

std::string ChainFile(int index) { return std::to_string(index).insert(0, 1, 'f').append(".dm"); }

TEST(LongChainTest, FlattensAHundredThousandNestedFiles) {
  test::TempTree tree;
  for (int i = 0; i < kChainLength; ++i) {
    std::string content = "line " + std::to_string(i) + "\n";
    if (i + 1 < kChainLength) content += "#include \"" + ChainFile(i + 1) + "\"\n";
    tree.Write("chain/" + ChainFile(i), content);
  }
  const std::string root = tree.Folder() + "chain/" + ChainFile(0);
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  ASSERT_EQ(outcome.end, Outcome::End::kCompleted) << outcome.error;
  const auto& lines = outcome.recorder.code.lines;
  const auto& files = outcome.recorder.files.entries;
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kChainLength));
  ASSERT_EQ(files.size(), static_cast<std::size_t>(kChainLength));
  for (int i = 0; i < kChainLength; ++i) {
    ASSERT_EQ(lines[i], "line " + std::to_string(i));
    if (i > 0) {
      ASSERT_EQ(files[i], ChainFile(i));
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
