// What a macro used at the object level expands to, for the tree to read
// what it defines. The tree knows only the macros' names; the preprocessor's
// reading, which knows their bodies as defined so far in read order, gives
// this.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::dm {

class MacroUseExpansion {
 public:
  virtual ~MacroUseExpansion() = default;
  // The statements the statement's macros expand to, as the compiler would
  // expand them, cut at each ';' and brace outside brackets and strings: a
  // '{' ends the statement it opens, a '}' stands alone. Nothing where the
  // statement does not expand (an argument list left open on its line, a
  // wrong argument count). Asked as the tree reads the line, so that the
  // macros are those defined before it.
  virtual std::optional<std::vector<std::string>> Expand(std::string_view statement) = 0;
};

}  // namespace velkaro::dm
