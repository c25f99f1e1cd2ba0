#include "window/code_view/line_number_gutter.h"

#include <Qsci/qsciscintillabase.h>

#include <QTimer>
#include <algorithm>
#include <string>

#include "window/code_view/scintilla_code_view.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

constexpr int kMargin = 0;
// Room beside the numbers, as much as a digit on each side.
constexpr std::size_t kPaddingDigits = 2;

}  // namespace

LineNumberGutter::LineNumberGutter(const ScintillaCodeView& view)
    : view_(view), calls_(view.Calls()) {}

void LineNumberGutter::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (shown_) {
    calls_.Call(Sci::SCI_SETMARGINTYPEN, kMargin, Sci::SC_MARGIN_RTEXT);
    Refresh();
    return;
  }
  ClearNumbers();
  width_ = 0;
  calls_.Call(Sci::SCI_SETMARGINWIDTHN, kMargin, 0);
}

void LineNumberGutter::Refresh() {
  if (!shown_ || growing_) return;
  const LineOriginTable* origins = view_.Text().Origins();
  Sight sight;
  sight.first = calls_.Call(Sci::SCI_GETFIRSTVISIBLELINE);
  // The line cut by the view's bottom edge is in sight too.
  sight.end = std::min(sight.first + calls_.Call(Sci::SCI_LINESONSCREEN) + 1,
                       static_cast<Position>(view_.Text().LineCount()));
  sight.text_changes = view_.TextChanges();
  sight.origins = origins != nullptr;
  if (set_ == sight) return;
  ClearNumbers();
  std::size_t digits = 1;
  if (origins) {
    for (Position line = sight.first; line < sight.end; ++line) {
      const std::optional<LineOrigin> origin = origins->Origin(static_cast<std::size_t>(line));
      if (!origin) continue;
      const std::string number = std::to_string(origin->line);
      digits = std::max(digits, number.size());
      calls_.Call(Sci::SCI_MARGINSETSTYLE, static_cast<std::uintptr_t>(line),
                  Sci::STYLE_LINENUMBER);
      calls_.Call(Sci::SCI_MARGINSETTEXT, static_cast<std::uintptr_t>(line), number.c_str());
    }
  }
  set_ = sight;
  const std::string widest(digits + kPaddingDigits, '9');
  const Position width = calls_.Call(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, widest.c_str());
  if (width != width_) {
    width_ = width;
    calls_.Call(Sci::SCI_SETMARGINWIDTHN, kMargin, width_);
  }
}

void LineNumberGutter::TextGrowing() {
  if (!shown_ || growing_) return;
  growing_ = true;
  // Every line's entry goes, not only the lines': the editor keeps one for
  // each line up to the last that had a number.
  calls_.Call(Sci::SCI_MARGINTEXTCLEARALL);
  set_.reset();
  QTimer::singleShot(0, &view_, [this] {
    growing_ = false;
    Refresh();
  });
}

void LineNumberGutter::ClearNumbers() {
  if (!set_) return;
  // The lines set may be gone since: a new run empties the text.
  const Position end = std::min(set_->end, calls_.LineCount());
  for (Position line = set_->first; line < end; ++line) {
    calls_.Call(Sci::SCI_MARGINSETTEXT, static_cast<std::uintptr_t>(line), std::intptr_t{0});
  }
  set_.reset();
}

}  // namespace velkaro
