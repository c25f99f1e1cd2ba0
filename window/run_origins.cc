#include "window/run_origins.h"

#include "window/text_encoding.h"

namespace velkaro {

void RunOrigins::FileBegins(std::size_t, std::size_t, std::string_view, std::string_view content) {
  rules_.push_back(IsValidUtf8(content) ? ShownAs::kUtf8 : ShownAs::kWindows1252);
  view_.ShowLinesAs(rules_.back());
}

void RunOrigins::LinesFrom(std::size_t) {}

void RunOrigins::FileEnds() {
  rules_.pop_back();
  if (!rules_.empty()) view_.ShowLinesAs(rules_.back());
}

}  // namespace velkaro
