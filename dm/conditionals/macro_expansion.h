// Macro expansion as C's preprocessor does it, which DM's follows: object-
// like and function-like macros, # and ##, the result rescanned with the
// rest of the text, and a macro never expanded again inside its own
// expansion.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "dm/conditionals/directive_tokens.h"
#include "dm/conditionals/macro_table.h"

namespace velkaro::dm {

// Where the expanded text stands, for __FILE__ and __LINE__ (unless the
// table defines them).
struct ExpansionPlace {
  std::string_view file;
  std::size_t line = 0;
};

// The tokens with every macro use expanded. A function-like macro's name
// without a parameter list after it stays as it is. Throws PreprocessorError
// for an argument list left open, a wrong number of arguments, or an
// expansion nested too deep or grown too long (a macro that doubles at each
// level), rather than run out of stack or memory.
std::vector<Token> ExpandMacros(const std::vector<Token>& tokens, const MacroTable& table,
                                const ExpansionPlace& place);

}  // namespace velkaro::dm
