#include "window/run_origins.h"

#include "window/text_encoding.h"

namespace velkaro {

void RunOrigins::FileBegins(std::size_t entry, std::size_t, std::string_view full_path,
                            std::string_view content) {
  view_.Origins().FileBegins(entry, view_.LineCount(), full_path);
  rules_.push_back(IsValidUtf8(content) ? ShownAs::kUtf8 : ShownAs::kWindows1252);
  view_.ShowLinesAs(rules_.back());
}

void RunOrigins::LinesFrom(std::size_t line) { view_.Origins().LinesFrom(view_.LineCount(), line); }

void RunOrigins::FileEnds() {
  view_.Origins().FileEnds();
  rules_.pop_back();
  if (!rules_.empty()) view_.ShowLinesAs(rules_.back());
}

}  // namespace velkaro
