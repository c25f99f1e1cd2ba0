// Reading a file to its end whatever size it claimed, on every platform.

#include "expansion/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace velkaro {
namespace {

// A file that holds `bytes` and hands out at most `chunk` of them per read.
class FakeFile {
 public:
  FakeFile(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}

  std::size_t Read(char* into, std::size_t count) {
    const std::size_t got = std::min({count, chunk_, bytes_.size() - at_});
    std::memcpy(into, bytes_.data() + at_, got);
    at_ += got;
    ++reads;
    return got;
  }

  std::size_t reads = 0;

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

TEST(ReadToEndTest, ReadsEveryByteWhateverSizeWasClaimed) {
  const std::string small = "line 1\nline 2\n";
  std::string large;
  for (int i = 0; large.size() < 300'000; ++i) large += "line " + std::to_string(i) + "\n";
  const struct {
    const char* what;
    const std::string& bytes;
    std::size_t claimed;
    std::size_t chunk;
  } cases[] = {
      {"the size claimed", small, small.size(), 1 << 20},
      {"nothing claimed, as in /proc", small, 0, 1 << 20},
      {"nothing claimed, a large file", large, 0, 1 << 20},
      {"grown since its size was taken", large, 1000, 1 << 20},
      {"shrunk since, as sysfs claims a page", small, 4096, 1 << 20},
      {"short reads", large, large.size(), 999},
      {"short reads, nothing claimed", large, 0, 7},
      {"empty", "", 0, 1 << 20},
  };
  for (const auto& c : cases) {
    FakeFile file(c.bytes, c.chunk);
    FileContent content;
    ReadToEnd(
        c.claimed, [&](char* into, std::size_t count) { return file.Read(into, count); }, content);
    EXPECT_EQ(content.View(), c.bytes) << c.what;
    EXPECT_NE(content.bytes, nullptr) << c.what;
  }
}

// Where the size claimed is right, the whole file comes in one read, and one
// more finds its end.
TEST(ReadToEndTest, AFileOfTheClaimedSizeTakesOneReadAndTheEnd) {
  FakeFile file(std::string(100'000, 'x'), 1 << 20);
  FileContent content;
  ReadToEnd(
      100'000, [&](char* into, std::size_t count) { return file.Read(into, count); }, content);
  EXPECT_EQ(content.size, 100'000u);
  EXPECT_EQ(file.reads, 2u);
}

}  // namespace
}  // namespace velkaro
