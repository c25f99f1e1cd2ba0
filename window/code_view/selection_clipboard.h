// The code view's selection and the clipboard, at any size: the whole text
// selected at once, and copies whose text is taken once and converted only
// when a program asks for it.
#pragma once

#include <QByteArray>

#include "window/code_view/editor_calls.h"

class QsciScintillaBase;

namespace velkaro {

class SelectionClipboard {
 public:
  // The editor must outlive this; `calls` are the editor's.
  SelectionClipboard(const QsciScintillaBase& editor, const EditorCalls& calls);

  // Selects the whole text. Where the system has a primary selection, it is
  // claimed with text that is taken only when another program asks for it.
  void SelectAll() const;
  // Copies the selection to the clipboard.
  void Copy() const;
  // The text of the main selection, as the editor holds it (UTF-8).
  QByteArray SelectedText() const;

 private:
  const QsciScintillaBase& editor_;
  const EditorCalls& calls_;
};

}  // namespace velkaro
