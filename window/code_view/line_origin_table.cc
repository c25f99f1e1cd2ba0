#include "window/code_view/line_origin_table.h"

#include <algorithm>

namespace velkaro {

void LineOriginTable::Clear() {
  paths_.clear();
  stretches_.clear();
  open_.clear();
  entry_starts_.clear();
}

void LineOriginTable::FileBegins(std::size_t entry, std::size_t view_line,
                                 std::string_view full_path) {
  open_.push_back(paths_.size());
  paths_.emplace_back(full_path);
  if (entry >= entry_starts_.size()) entry_starts_.resize(entry + 1);
  entry_starts_[entry] = view_line;
  Add({view_line, open_.back(), 1});
}

void LineOriginTable::LinesFrom(std::size_t view_line, std::size_t line) {
  if (!open_.empty()) Add({view_line, open_.back(), line});
}

void LineOriginTable::FileEnds() {
  if (!open_.empty()) open_.pop_back();
}

std::optional<LineOrigin> LineOriginTable::Origin(std::size_t view_line) const {
  const auto after = std::upper_bound(
      stretches_.begin(), stretches_.end(), view_line,
      [](std::size_t line, const Stretch& stretch) { return line < stretch.view_line; });
  if (after == stretches_.begin()) return std::nullopt;
  const Stretch& stretch = *(after - 1);
  return LineOrigin{paths_[stretch.file], stretch.line + (view_line - stretch.view_line)};
}

std::optional<std::size_t> LineOriginTable::EntryStart(std::size_t entry) const {
  return entry < entry_starts_.size() ? entry_starts_[entry] : std::nullopt;
}

void LineOriginTable::Add(Stretch stretch) {
  // A stretch that holds no line gives way to the one after it.
  if (!stretches_.empty() && stretches_.back().view_line == stretch.view_line) {
    stretches_.back() = stretch;
  } else {
    stretches_.push_back(stretch);
  }
}

}  // namespace velkaro
