// The code view as a QScintilla editor: the walk's lines shown as their files
// wrote them, held decoded (UTF-8) in the editor, fast to append to and able
// to hold hundreds of megabytes.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <string>

#include "expansion/walk_targets.h"
#include "window/line_origin_table.h"

namespace velkaro {

// How the bytes of the lines being appended are shown.
enum class ShownAs { kUtf8, kWindows1252 };

// Every line is stored with its CR LF. Appended lines gather here and reach
// the editor in chunks; Flush() hands over the rest, and a run calls it
// before each repaint, so the editor shows exactly the lines appended so far.
// The counts are the view's own, of the bytes appended (not of the decoded
// text), and cost O(1); hand edits do not reach them. Appends record no undo
// history.
class ScintillaCodeView : public QsciScintillaBase, public CodeView {
  Q_OBJECT

 public:
  explicit ScintillaCodeView(QWidget* parent);

  void Clear() override;
  void Append(std::string_view line) override;
  std::size_t LineCount() const override;
  std::size_t ByteCount() const override;

  // The rule for the lines appended from now on; Clear() goes back to UTF-8.
  // Lines shown as UTF-8 must be valid UTF-8.
  void ShowLinesAs(ShownAs rule) { rule_ = rule; }

  // Hands every gathered line to the editor and puts the caret after the
  // newest line, the view following it.
  void Flush();

  // Selects the whole text at once, at any size: the primary selection is
  // claimed with text that is taken only when another program asks for it.
  void SelectAll();
  // Copies the selection, taking its text once and converting it only when
  // a program asks for it.
  void Copy();
  // The text of the main selection, as the editor holds it (UTF-8).
  QByteArray SelectedText() const;

  // Where the lines of the last run came from; Clear() empties it.
  LineOriginTable& Origins() { return origins_; }
  // "full path:line" for view line `line` (counted from 0), while the view
  // holds the lines of the run as it appended them; empty otherwise.
  QString OriginText(std::size_t line) const;
  // Copies the origin text of the caret's line.
  void CopyOrigin();
  // Puts the caret at the start of view line `line`, shows that line at the
  // top and gives the view the focus.
  void ShowLine(std::size_t line);

 protected:
  // Tab moves the focus on instead of inserting a tab.
  bool focusNextPrevChild(bool next) override;
  // What the editor puts on the clipboard, the primary selection or a drag
  // is converted only when asked for.
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Hovering over a line for a moment shows its origin.
  bool viewportEvent(QEvent* event) override;

 private:
  // Replaces the editor's document with a new, empty one.
  void NewDocument();
  void HandOver();
  // Appends to the document without undo history.
  void AppendText(std::string_view text);
  std::size_t CaretLine() const;

  LineOriginTable origins_;

  ShownAs rule_ = ShownAs::kUtf8;
  std::string gathered_;
  std::size_t lines_;
  std::size_t bytes_;
  // Room reserved in the document, grown geometrically as a run appends.
  std::size_t reserved_ = 0;
};

}  // namespace velkaro
