#include "window/code_view/run_origins.h"

#include "window/code_view/text_encoding.h"

namespace velkaro {

void RunOrigins::FileBegins(std::size_t entry, std::size_t, std::string_view full_path,
                            std::string_view content) {
  text_.RecordedOrigins().FileBegins(entry, text_.LineCount(), fs_.RealPath(full_path));
  rules_.push_back(IsValidUtf8(content) ? ShownAs::kUtf8 : ShownAs::kWindows1252);
  text_.ShowLinesAs(rules_.back());
}

void RunOrigins::LinesFrom(std::size_t line) {
  text_.RecordedOrigins().LinesFrom(text_.LineCount(), line);
}

void RunOrigins::FileEnds() {
  text_.RecordedOrigins().FileEnds();
  rules_.pop_back();
  if (!rules_.empty()) text_.ShowLinesAs(rules_.back());
}

}  // namespace velkaro
