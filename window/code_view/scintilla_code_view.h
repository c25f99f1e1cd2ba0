// The code view as a QScintilla editor: the walk's lines shown as their files
// wrote them, held decoded (UTF-8) in the editor, fast to append to and able
// to hold hundreds of megabytes. The widget itself takes the keys, the
// context menu and the origin tooltip; its text, its selection and the
// clipboard are parts of their own.
#pragma once

#include <Qsci/qsciscintillabase.h>

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "window/code_view/code_text.h"
#include "window/code_view/editor_calls.h"
#include "window/code_view/editor_document.h"
#include "window/code_view/jump_placement.h"
#include "window/code_view/line_count_watch.h"
#include "window/code_view/line_number_gutter.h"
#include "window/code_view/run_tree.h"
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
  // The run's object tree, read with its text.
  RunTree& Tree() { return tree_; }
  const RunTree& Tree() const { return tree_; }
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
  // Opens the caret's line's origin in the user's editor (open_in_editor.h),
  // or says why it cannot (OpenInEditorFailed). The view's own text is never
  // written for it.
  void OpenOriginInEditor();
  // The gutter of each line's number in its own file (line_number_gutter.h).
  LineNumberGutter& LineNumbers() { return gutter_; }
  const LineNumberGutter& LineNumbers() const { return gutter_; }
  // Puts the caret at the start of view line `line`, shows that line as
  // every jump does (ShowJumpTarget) and gives the view the focus.
  void ShowLine(std::size_t line);
  // What every jump calls once the caret is at its target: the caret's line
  // is scrolled into the middle third of the view (jump_placement.h), onto a
  // row that none of the window's tool boxes hides, and its column into
  // sight.
  void ShowJumpTarget();
  // The view line (from 0) the caret is on.
  std::size_t CaretLine() const;
  // A command of the window around the view, listed last in its context
  // menu. The action must outlive the view.
  void AddMenuCommand(QAction& action) { menu_commands_.append(&action); }

 signals:
  // F12 or the context menu's Go to definition, on the word under the caret.
  void DefinitionAsked();
  // Open in editor could not start the editor or the default application:
  // `error` says so, for the window's error report.
  void OpenInEditorFailed(const QString& error);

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
  // The rows of the view that the window's tool boxes cover, by line height.
  std::vector<RowRange> CoveredRows(int line_height) const;

  EditorCalls calls_;
  EditorDocument document_;
  LineCountWatch edits_;
  CodeText text_;
  RunTree tree_;
  SelectionClipboard selection_;
  LineNumberGutter gutter_;
  QList<QAction*> menu_commands_;
};

}  // namespace velkaro
