#include "dm/object_tree/proc_path.h"

#include <algorithm>

namespace velkaro::dm {

std::optional<ProcPath> ReadProcPath(std::string_view text) {
  if (const auto arguments = text.find('('); arguments != std::string_view::npos) {
    if (text.back() != ')') return std::nullopt;
    text = text.substr(0, arguments);
  }
  ProcPath path;
  while (!text.empty()) {
    const std::size_t slash = std::min(text.find('/'), text.size());
    const std::string_view name = text.substr(0, slash);
    const bool is_name = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!is_name) return std::nullopt;
    if (!name.empty()) path.type.push_back(name);
    text.remove_prefix(std::min(slash + 1, text.size()));
  }
  if (path.type.empty()) return std::nullopt;
  path.name = path.type.back();
  path.type.pop_back();
  if (!path.type.empty() && (path.type.back() == "proc" || path.type.back() == "verb"))
    path.type.pop_back();
  return path;
}

}  // namespace velkaro::dm
