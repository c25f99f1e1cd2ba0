// Large blocks of operator new on huge pages, in mappings of their own.

#include "window/memory/huge_page_allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace velkaro {
namespace {

// The mapping of this process that holds `address`, as /proc/self/smaps
// lists it: its size and its flags.
struct Mapping {
  std::uintptr_t size = 0;
  std::string flags;
  bool heap = false;
};

std::optional<Mapping> MappingOf(const void* address) {
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::optional<Mapping> found;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> begin >> dash >> end && dash == '-') {
      if (found) return found;
      if (wanted >= begin && wanted < end) {
        found = Mapping{.size = end - begin, .flags = {}, .heap = line.ends_with("[heap]")};
      }
    } else if (found && line.starts_with("VmFlags:")) {
      found->flags = line.substr(8) + ' ';
    }
  }
  return found;
}

TEST(HugePageAllocationTest, LargeBlocksGetAlignedMappingsAdvisedOntoHugePages) {
  if (!InstallHugePageAllocation()) GTEST_SKIP() << "no allocation hook in this build";
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "the kernel offers no transparent huge pages";

  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Not a multiple of the huge page: the mapping is rounded up to whole ones.
  for (const std::size_t size : {kHugePage, 5 * kHugePage + 1234}) {
    const auto block = std::make_unique<char[]>(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % kHugePage, 0U) << size;
    block[size - 1] = 1;
    const std::optional<Mapping> mapping = MappingOf(block.get() + size - 1);
    ASSERT_TRUE(mapping) << size;
    EXPECT_FALSE(mapping->heap) << size;
    EXPECT_EQ(mapping->size % kHugePage, 0U) << size;
    EXPECT_GE(mapping->size, size);
    EXPECT_NE(mapping->flags.find(" hg "), std::string::npos) << mapping->flags;
  }

  // Below a huge page the C library's allocator answers as it always does.
  const auto medium = std::make_unique<char[]>(kHugePage - 1);
  const std::optional<Mapping> medium_mapping = MappingOf(medium.get());
  ASSERT_TRUE(medium_mapping);
  EXPECT_EQ(medium_mapping->flags.find(" hg "), std::string::npos) << medium_mapping->flags;
}

TEST(HugePageAllocationTest, MoreLargeBlocksThanMappingsKeptStillWork) {
  if (!InstallHugePageAllocation()) GTEST_SKIP() << "no allocation hook in this build";

  // More blocks than the hook keeps mappings for: the rest come from the C
  // library, and each kind must go back to where it came from.
  constexpr std::size_t kSize = std::size_t{2} << 20;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 100; ++i) {
    blocks.push_back(std::make_unique<char[]>(kSize));
    blocks.back()[0] = static_cast<char>(i);
    blocks.back()[kSize - 1] = static_cast<char>(i);
  }
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i));
    EXPECT_EQ(blocks[i][kSize - 1], static_cast<char>(i));
  }
  // Freed from the middle, then taken again: the slots are reused.
  for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
  for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i] = std::make_unique<char[]>(kSize);
  for (const auto& block : blocks) EXPECT_EQ(block[kSize / 2], 0);
}

}  // namespace
}  // namespace velkaro
