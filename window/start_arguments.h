// The window program's command line, once Qt has taken its own options.
#pragma once

#include <string>
#include <vector>

namespace velkaro {

struct StartArguments {
  enum class Action { kStart, kHelp, kVersion, kUsageError };
  Action action = Action::kStart;
  // The FILE arguments, exactly as given.
  std::vector<std::string> files;
  // For a usage error: what was wrong.
  std::string error;
};

inline constexpr const char* kStartUsage =
    "Usage: velkaro [Qt option...] [--] [FILE...]\n"
    "Show the code of a Dream Maker project as one flat text. Each FILE is\n"
    "added to the file list at start.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// "--" ends the options; a lone "-" is a FILE.
StartArguments ParseStartArguments(int argc, const char* const* argv);

}  // namespace velkaro
