#include "window/application_title.h"

namespace velkaro {

std::string ApplicationTitle(std::string_view executable_path) {
  const std::size_t separator = executable_path.find_last_of("/\\");
  std::string_view name = executable_path.substr(separator + 1);
  name = name.substr(0, name.find('.'));
  if (name.empty()) return "Velkaro";

  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace velkaro
