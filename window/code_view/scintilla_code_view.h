// The code view as a QScintilla editor: the walk's lines shown as their files
// wrote them, held decoded (UTF-8) in the editor, fast to append to and able
// to hold hundreds of megabytes. The widget itself takes the keys, the
// context menu and the origin tooltip; its text, its selection and the
// clipboard are parts of their own.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "window/code_view/code_text.h"
#include "window/code_view/editor_calls.h"
#include "window/code_view/editor_document.h"
#include "window/code_view/line_count_watch.h"
#include "window/code_view/selection_clipboard.h"

class QAction;

namespace velkaro {

class ScintillaCodeView : public QsciScintillaBase {
  Q_OBJECT

 public:
  explicit ScintillaCodeView(QWidget* parent);

  // What a run appends to.
  CodeText& Text() { return text_; }
  const CodeText& Text() const { return text_; }
  const EditorCalls& Calls() const { return calls_; }
  const SelectionClipboard& Selection() const { return selection_; }
  // Counts the hand edits and the runs' new texts: byte positions taken in
  // the text still name the same bytes while the count stays.
  std::uint64_t TextChanges() const { return edits_.Changes(); }

  // Hands every gathered line to the editor and puts the caret after the
  // newest line, the view following it.
  void Flush();

  // "full path:line" for view line `line` (counted from 0), while the
  // origins still name the view's lines; empty otherwise.
  QString OriginText(std::size_t line) const;
  // What is said of a line's origin once hand edits have ended the origins.
  static QString OriginsEndedText();
  // Copies the origin text of the caret's line.
  void CopyOrigin();
  // Puts the caret at the start of view line `line`, shows that line at the
  // top and gives the view the focus.
  void ShowLine(std::size_t line);
  // The view line (from 0) the caret is on.
  std::size_t CaretLine() const;
  // An item the window adds at the end of the context menu; it must live
  // as long as the view.
  void AddMenuAction(QAction* action) { menu_actions_.push_back(action); }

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
  EditorCalls calls_;
  EditorDocument document_;
  LineCountWatch edits_;
  CodeText text_;
  SelectionClipboard selection_;
  std::vector<QAction*> menu_actions_;
};

}  // namespace velkaro
