// The code view's line numbers: a gutter that shows, beside each line, its
// number in the file it came from (the origin's line, counted from 1 as the
// compiler and editors count), while the origins name the view's lines.
#pragma once

#include <cstdint>
#include <optional>

#include "window/code_view/editor_calls.h"

namespace velkaro {

class ScintillaCodeView;

// Off at start. The numbers are set for the lines in sight alone, anew as
// the view scrolls or its text changes, so that a huge text costs no more
// than a small one; the gutter is as wide as the largest number in sight.
// While a run goes, the gutter stays blank.
class LineNumberGutter {
 public:
  // The view must outlive the gutter.
  explicit LineNumberGutter(const ScintillaCodeView& view);

  bool Shown() const { return shown_; }
  void SetShown(bool shown);
  // Brings the numbers in sight up to date; cheap when nothing has changed.
  void Refresh();
  // A hand edit is about to be made: the numbers set go while they are still
  // on the lines they were set for (the editor moves them with their lines).
  void EditComing() { ClearNumbers(); }
  // A run is appending to the text: no numbers are set until it has ended
  // (the event loop runs again), since the editor pays for every appended
  // line while any line has a number.
  void TextGrowing();

 private:
  // What the numbers in sight depend on.
  struct Sight {
    Position first = 0;
    Position end = 0;
    std::uint64_t text_changes = 0;
    bool origins = false;
    bool operator==(const Sight&) const = default;
  };
  void ClearNumbers();

  const ScintillaCodeView& view_;
  const EditorCalls& calls_;
  bool shown_ = false;
  // The lines whose numbers are set, and what they were set from.
  std::optional<Sight> set_;
  Position width_ = 0;
  bool growing_ = false;
};

}  // namespace velkaro
