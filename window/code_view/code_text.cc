#include "window/code_view/code_text.h"

#include "window/code_view/text_encoding.h"

namespace velkaro {
namespace {

// Gathered text is handed to the editor once it reaches this size, which
// keeps the appends fast and bounds what is held twice.
constexpr std::size_t kChunkBytes = 512 * 1024;
// Growths of a room this large or more are announced; smaller ones take less
// than the repaint would.
constexpr std::size_t kAnnouncedGrowth = std::size_t{16} << 20;

}  // namespace

CodeText::CodeText(EditorDocument& document, LineCountWatch& edits, std::string_view first_line)
    : document_(document), edits_(edits) {
  document_.Renew();
  document_.Append(first_line);
  lines_ = 1;
  bytes_ = first_line.size();
}

void CodeText::Clear() {
  Forget();
  lines_ = 0;
  bytes_ = 0;
  rule_ = ShownAs::kUtf8;
  origins_.Clear();
  document_.Renew();
  edits_.Reset();
}

void CodeText::Append(std::string_view line) {
  if (rule_ == ShownAs::kWindows1252) {
    AppendWindows1252AsUtf8(line, gathered_);
  } else {
    gathered_.append(line);
  }
  gathered_.append("\r\n");
  ++lines_;
  bytes_ += line.size() + 2;
  ++gathered_lines_;
  gathered_bytes_ += line.size() + 2;
  if (gathered_.size() < kChunkBytes) return;
  if (before_growth_ && document_.Reserved() >= kAnnouncedGrowth &&
      document_.HasRoomFor(gathered_.size()) && !document_.HasRoomFor(2 * gathered_.size())) {
    before_growth_();
  }
  Flush();
}

void CodeText::Flush() {
  try {
    document_.Append(gathered_);
  } catch (...) {
    // The counts stay those of the lines shown.
    lines_ -= gathered_lines_;
    bytes_ -= gathered_bytes_;
    Forget();
    throw;
  }
  Forget();
}

void CodeText::Forget() {
  gathered_.clear();
  gathered_lines_ = 0;
  gathered_bytes_ = 0;
}

}  // namespace velkaro
