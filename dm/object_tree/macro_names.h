// The macros #defined so far in read order, across files; #undef ends one.
// What a use of one defines is known only from its expansion, which the
// preprocessor's reading gives; until then a use defines nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "dm/object_tree/id_index.h"

namespace velkaro::dm {

class MacroNames {
 public:
  void Define(std::string_view name) {
    names_.emplace(name);
    const std::uint32_t bit = FilterBit(name);
    may_be_defined_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  // The filter keeps the name's bit: it only says which names may be defined.
  void Undefine(std::string_view name) {
    if (const auto found = names_.find(name); found != names_.end()) names_.erase(found);
  }
  // Asked of nearly every statement's first name, which is seldom a macro's:
  // the filter answers most without hashing the name.
  bool Contains(std::string_view name) const {
    const std::uint32_t bit = FilterBit(name);
    if ((may_be_defined_[bit / 64] >> (bit % 64) & 1) == 0) return false;
    return names_.find(name) != names_.end();
  }
  void Clear() {
    names_.clear();
    may_be_defined_.fill(0);
  }

 private:
  static constexpr int kFilterShift = 15;
  static constexpr std::uint32_t kFilterBits = 1u << kFilterShift;

  // Of a name's first and last byte and its length: macros' names (upper
  // case, mostly) and the paths' names (lower case) seldom share a bit.
  static std::uint32_t FilterBit(std::string_view name) {
    if (name.empty()) return 0;
    const auto byte = [](char c) { return std::uint32_t{static_cast<unsigned char>(c)}; };
    const std::uint32_t key = byte(name.front()) | byte(name.back()) << 8 |
                              static_cast<std::uint32_t>(name.size() & 0xFF) << 16;
    return (key * 0x9E3779B1u) >> (32 - kFilterShift);
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return TextHash(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
  std::array<std::uint64_t, kFilterBits / 64> may_be_defined_{};
};

}  // namespace velkaro::dm
