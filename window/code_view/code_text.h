// The code view's text as the walk fills it: the lines a run appends, their
// counts, the rule by which their bytes are shown, and where they came from.
#pragma once

#include <functional>
#include <string>

#include "expansion/walk_targets.h"
#include "window/code_view/editor_document.h"
#include "window/code_view/line_count_watch.h"
#include "window/code_view/line_origin_table.h"

namespace velkaro {

// How the bytes of the lines being appended are shown.
enum class ShownAs { kUtf8, kWindows1252 };

// Every line is stored with its CR LF. Appended lines gather here and reach
// the editor in chunks; Flush() hands over the rest, and a run calls it
// before each repaint, so the editor shows exactly the lines appended so far.
// The counts are of the bytes appended (not of the decoded text) and cost
// O(1); hand edits do not reach them.
class CodeText : public CodeView {
 public:
  // Starts with the one line `first_line`, shown as UTF-8. The document and
  // the watch of its hand edits must outlive the text.
  CodeText(EditorDocument& document, LineCountWatch& edits, std::string_view first_line);

  void Clear() override;
  void Append(std::string_view line) override;
  std::size_t LineCount() const override { return lines_; }
  std::size_t ByteCount() const override { return bytes_; }

  // The rule for the lines appended from now on; Clear() goes back to UTF-8.
  // Lines shown as UTF-8 must be valid UTF-8.
  void ShowLinesAs(ShownAs rule) { rule_ = rule; }
  // Hands every gathered line to the editor. Should the editor refuse them,
  // they are dropped, the counts go back to the lines shown, and the error
  // goes on.
  void Flush();
  // Called (where given) when the next lines gathered will make the
  // document grow, while the lines gathered so far still fit: a large
  // growth copies the whole text, and a run repaints at its next step, so
  // that the growth falls at the start of a frame rather than late in one.
  void BeforeGrowth(std::function<void()> call) { before_growth_ = std::move(call); }

  // Where the lines of the run came from, for the run to record; Clear()
  // empties it.
  LineOriginTable& RecordedOrigins() { return origins_; }
  // The origins while they still name the view's lines: null once a hand
  // edit has added or removed a line, until the next run.
  const LineOriginTable* Origins() const { return edits_.Changed() ? nullptr : &origins_; }

 private:
  // Drops the gathered lines.
  void Forget();

  EditorDocument& document_;
  LineCountWatch& edits_;
  LineOriginTable origins_;
  std::function<void()> before_growth_;
  ShownAs rule_ = ShownAs::kUtf8;
  std::string gathered_;
  std::size_t gathered_lines_ = 0;
  std::size_t gathered_bytes_ = 0;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace velkaro
