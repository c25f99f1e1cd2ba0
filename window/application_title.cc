#include "window/application_title.h"

#include "expansion/ascii.h"

namespace velkaro {

std::string ApplicationTitle(std::string_view executable_path) {
  const std::size_t separator = executable_path.find_last_of("/\\");
  std::string_view name = executable_path.substr(separator + 1);
  name = name.substr(0, name.find('.'));
  if (name.empty()) return "Velkaro";

  return name.front() + AsciiLower(name.substr(1));
}

}  // namespace velkaro
