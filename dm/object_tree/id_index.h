// An index of ids whose keys live elsewhere (in the tree's own arrays): an
// open-addressing hash table of the ids alone, four bytes a slot, so that a
// name or a type costs the index no copy of its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace velkaro::dm {

// Spreads a hash over all its bits: the table takes its low bits.
inline std::uint64_t MixHash(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

// A hash of a short text (a DM name): eight bytes at a time, each word folded
// in by one multiply, then spread. The library's string hash costs a call and
// far more work a byte than names of a few bytes need.
inline std::uint64_t TextHash(std::string_view text) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15u;
  std::uint64_t h = text.size();
  const char* p = text.data();
  std::size_t left = text.size();
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kOdd;
  }
  if (left != 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < left; ++i)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ word) * kOdd;
  }
  return MixHash(h);
}

class IdIndex {
 public:
  // The id with this hash whose key `matches` says is the one.
  template <typename Matches>
  std::optional<std::uint32_t> Find(std::uint64_t hash, Matches matches) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t id = slots_[i];
      if (id == kEmpty) return std::nullopt;
      if (matches(id)) return id;
    }
  }

  // Adds an id the index does not hold; `hash_of` gives a held id's hash,
  // for moving them all to a larger table.
  template <typename HashOf>
  void Add(std::uint32_t id, std::uint64_t hash, HashOf hash_of) {
    if ((size_ + 1) * 4 > slots_.size() * 3) {
      std::vector<std::uint32_t> old(slots_.size() < 16 ? 16 : slots_.size() * 2, kEmpty);
      old.swap(slots_);
      for (const std::uint32_t held : old) {
        if (held != kEmpty) Place(held, hash_of(held));
      }
    }
    Place(id, hash);
    ++size_;
  }

  std::size_t MemoryBytes() const { return slots_.capacity() * sizeof(std::uint32_t); }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;

  void Place(std::uint32_t id, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != kEmpty) i = (i + 1) & mask;
    slots_[i] = id;
  }

  std::vector<std::uint32_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace velkaro::dm
