#include "window/huge_page_allocation.h"

// Any C library header tells whether the library is glibc.
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VELKARO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKARO_ADDRESS_SANITIZER
#endif
#endif

#if defined(__linux__) && defined(__GLIBC__) && !defined(VELKARO_ADDRESS_SANITIZER)

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr int kMmapThreshold = 128 * 1024;

std::atomic<bool> advising{false};

void AdviseHugePages(void* block, std::size_t size) {
  // The advice covers whole pages inside the block; its first bytes follow
  // the allocator's header.
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + size) & ~(page - 1);
  // Advice is a hint: where it is refused, the block simply stays on small pages.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
      if (size >= kHugePage && advising.load(std::memory_order_relaxed))
        AdviseHugePages(block, size);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

bool velkaro::InstallHugePageAllocation() {
  if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 0) return false;
  advising.store(true, std::memory_order_relaxed);
  return true;
}

#else

bool velkaro::InstallHugePageAllocation() { return false; }

#endif
