// Large blocks of operator new on huge pages, in mappings of their own.

#include "window/huge_page_allocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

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

TEST(HugePageAllocationTest, LargeBlocksGetFreshMappingsAndHugePageAdvice) {
  if (!InstallHugePageAllocation()) GTEST_SKIP() << "no allocation hook in this build";
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "the kernel offers no transparent huge pages";

  {
    constexpr std::size_t kLarge = std::size_t{8} << 20;
    const auto large = std::make_unique<char[]>(kLarge);
    const std::optional<Mapping> large_mapping = MappingOf(large.get() + kLarge / 2);
    ASSERT_TRUE(large_mapping);
    EXPECT_FALSE(large_mapping->heap);
    EXPECT_LT(large_mapping->size, kLarge + (std::size_t{1} << 20));
    EXPECT_NE(large_mapping->flags.find(" hg "), std::string::npos) << large_mapping->flags;
  }

  // Above the lowered threshold but below a huge page: a mapping of its own,
  // with no advice, even after a large block was freed (which would have
  // raised the allocator's own moving threshold above it).
  constexpr std::size_t kMedium = 512 * 1024;
  const auto medium = std::make_unique<char[]>(kMedium);
  const std::optional<Mapping> medium_mapping = MappingOf(medium.get());
  ASSERT_TRUE(medium_mapping);
  EXPECT_FALSE(medium_mapping->heap);
  EXPECT_EQ(medium_mapping->flags.find(" hg "), std::string::npos) << medium_mapping->flags;
}

}  // namespace
}  // namespace velkaro
