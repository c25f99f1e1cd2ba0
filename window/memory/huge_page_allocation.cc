#include "window/memory/huge_page_allocation.h"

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

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<bool> installed{false};

// The blocks handed out as mappings of their own. A process holds only a
// few such blocks at a time; when every slot is taken, a block comes from
// the C library instead.
class HugeBlocks {
 public:
  void* Allocate(std::size_t size) {
    const std::size_t length = (size + kHugePage - 1) & ~(kHugePage - 1);
    // Over-allocate by a huge page so that an aligned stretch of `length`
    // lies inside; the kernel puts only aligned 2 MB stretches on huge pages.
    void* const mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const std::size_t head = -reinterpret_cast<std::uintptr_t>(mapped) & (kHugePage - 1);
    char* const block = static_cast<char*>(mapped) + head;
    if (head > 0) munmap(mapped, head);
    munmap(block + length, kHugePage - head);
    // Advice is a hint: where it is refused, the block simply stays on small pages.
    madvise(block, length, MADV_HUGEPAGE);

    const std::lock_guard lock(mutex_);
    for (Slot& slot : slots_) {
      if (slot.block == nullptr) {
        slot = {block, length};
        return block;
      }
    }
    munmap(block, length);
    return nullptr;
  }

  // Returns whether `block` was one of these, and unmaps it if so.
  bool Free(void* block) {
    // Every block of these starts on a huge page; the C library's rarely do.
    // A null block would match an empty slot.
    if (block == nullptr || (reinterpret_cast<std::uintptr_t>(block) & (kHugePage - 1)) != 0)
      return false;
    const std::lock_guard lock(mutex_);
    for (Slot& slot : slots_) {
      if (slot.block == block) {
        munmap(slot.block, slot.length);
        slot = {};
        return true;
      }
    }
    return false;
  }

 private:
  struct Slot {
    void* block = nullptr;
    std::size_t length = 0;
  };
  std::mutex mutex_;
  std::array<Slot, 64> slots_{};
};

// Never destroyed: operator delete may still run after static destructors.
HugeBlocks& Blocks() {
  alignas(HugeBlocks) static std::array<std::byte, sizeof(HugeBlocks)> storage;
  static HugeBlocks* const blocks = new (storage.data()) HugeBlocks;
  return *blocks;
}

void Release(void* block) noexcept {
  if (!Blocks().Free(block)) std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (size >= kHugePage && installed.load(std::memory_order_relaxed)) {
    if (void* block = Blocks().Allocate(size)) return block;
  }
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }

bool velkaro::InstallHugePageAllocation() {
  Blocks();
  installed.store(true, std::memory_order_relaxed);
  return true;
}

#else

bool velkaro::InstallHugePageAllocation() { return false; }

#endif
