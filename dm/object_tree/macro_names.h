// The macros #defined so far in read order, across files; #undef ends one.
// What a use of one defines is known only from its expansion, which the
// preprocessor's reading gives; until then a use defines nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace velkaro::dm {

class MacroNames {
 public:
  void Define(std::string_view name) { names_.emplace(name); }
  void Undefine(std::string_view name) {
    if (const auto found = names_.find(name); found != names_.end()) names_.erase(found);
  }
  bool Contains(std::string_view name) const { return names_.find(name) != names_.end(); }
  void Clear() { names_.clear(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

}  // namespace velkaro::dm
