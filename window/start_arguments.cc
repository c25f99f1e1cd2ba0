#include "window/start_arguments.h"

#include <string_view>
#include <utility>

namespace velkaro {

namespace {

StartArguments Only(StartArguments::Action action, std::string error = {}) {
  StartArguments arguments;
  arguments.action = action;
  arguments.error = std::move(error);
  return arguments;
}

}  // namespace

StartArguments ParseStartArguments(int argc, const char* const* argv) {
  StartArguments arguments;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.size() < 2 || arg.front() != '-') {
      arguments.files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      return Only(StartArguments::Action::kHelp);
    } else if (arg == "--version") {
      return Only(StartArguments::Action::kVersion);
    } else {
      return Only(StartArguments::Action::kUsageError, "unknown option '" + std::string(arg) + "'");
    }
  }
  return arguments;
}

}  // namespace velkaro
