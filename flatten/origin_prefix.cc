#include "flatten/origin_prefix.h"

namespace velkaro {

void OriginPrefix::FileBegins(std::size_t, std::size_t, std::string_view full_path,
                              std::string_view) {
  open_.push_back({fs_.RealPath(full_path), 1});
}

void OriginPrefix::LinesFrom(std::size_t line) {
  if (!open_.empty()) open_.back().next_line = line;
}

void OriginPrefix::FileEnds() {
  if (!open_.empty()) open_.pop_back();
}

std::string_view OriginPrefix::Take() {
  prefix_.clear();
  if (open_.empty()) return prefix_;
  File& file = open_.back();
  prefix_.append(file.real_path).append(":").append(std::to_string(file.next_line++)).append(":");
  return prefix_;
}

}  // namespace velkaro
