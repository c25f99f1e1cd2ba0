// The compiler's reading on the window's command line: --as-compiled, and
// the definitions -D and -U give it, as the flattener takes them.
#pragma once

#include <optional>
#include <string>

#include "dm/conditionals/compiler_reading.h"

namespace velkaro {

struct ReadingArguments {
  bool as_compiled = false;
  dm::OutsideDefinitions outside;
};

struct TakenArgument {
  // It was one of the reading's options.
  bool taken = false;
  // For a usage error (a -D or -U without its NAME): what was wrong.
  std::string error;
};

// Takes argument `i` when it is one of the reading's options, and the NAME
// after a lone -D or -U, moving `i` on to it.
TakenArgument TakeReadingArgument(int argc, const char* const* argv, int& i,
                                  ReadingArguments& reading);

// What is wrong with the reading's arguments as a whole: -D or -U without
// --as-compiled.
std::optional<std::string> ReadingArgumentsError(const ReadingArguments& reading);

}  // namespace velkaro
