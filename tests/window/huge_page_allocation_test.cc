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

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

bool OnAHugePage(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) % kHugePage == 0;
}

TEST(HugePageAllocationTest, LargeBlocksGetAlignedMappingsAdvisedOntoHugePages) {
  if (!InstallHugePageAllocation()) GTEST_SKIP() << "no allocation hook in this build";
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "the kernel offers no transparent huge pages";

  // Not a multiple of the huge page: the mapping is rounded up to whole ones.
  for (const std::size_t size : {kHugePage, 5 * kHugePage + 1234}) {
    const auto block = std::make_unique<char[]>(size);
    EXPECT_TRUE(OnAHugePage(block.get())) << size;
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

TEST(HugePageAllocationTest, SlotsFreedAreTakenAgainAndBlocksPastThemComeFromTheCLibrary) {
  if (!InstallHugePageAllocation()) GTEST_SKIP() << "no allocation hook in this build";

  // More blocks than the hook keeps mappings for. The C library's blocks of
  // this size start just past a header, never on a huge page.
  constexpr std::size_t kCount = 100;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t i = 0; i < kCount; ++i) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(kHugePage));
    blocks.back()[0] = static_cast<char>(i);
    blocks.back()[kHugePage - 1] = static_cast<char>(i);
  }
  std::size_t mapped = 0;
  while (mapped < kCount && OnAHugePage(blocks[mapped].get())) ++mapped;
  ASSERT_GT(mapped, 0U);
  ASSERT_LT(mapped, kCount);
  for (std::size_t i = mapped; i < kCount; ++i) EXPECT_FALSE(OnAHugePage(blocks[i].get())) << i;

  // Freed from the middle, each mapping goes back to the system at once and
  // its slot is free again: as many blocks as were freed come as mappings
  // again, and the next one from the C library.
  std::vector<std::size_t> freed;
  for (std::size_t i = 1; i < mapped; i += 2) {
    const char* const address = blocks[i].get();
    blocks[i].reset();
    EXPECT_FALSE(MappingOf(address)) << i;
    freed.push_back(i);
  }
  for (const std::size_t i : freed) {
    blocks[i] = std::make_unique_for_overwrite<char[]>(kHugePage);
    EXPECT_TRUE(OnAHugePage(blocks[i].get())) << i;
    blocks[i][0] = static_cast<char>(i);
    blocks[i][kHugePage - 1] = static_cast<char>(i);
  }
  const auto one_more = std::make_unique_for_overwrite<char[]>(kHugePage);
  EXPECT_FALSE(OnAHugePage(one_more.get()));

  // Every block kept its bytes, and each goes back to where it came from as
  // the vector goes.
  for (std::size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(blocks[i][0], static_cast<char>(i)) << i;
    EXPECT_EQ(blocks[i][kHugePage - 1], static_cast<char>(i)) << i;
  }
}

}  // namespace
}  // namespace velkaro
