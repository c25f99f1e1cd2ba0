#include "window/code_view/selection_clipboard.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>

#include "window/code_view/lazy_mime_data.h"

namespace velkaro {

using Sci = QsciScintillaBase;

SelectionClipboard::SelectionClipboard(const QsciScintillaBase& editor, const EditorCalls& calls)
    : editor_(editor), calls_(calls) {}

void SelectionClipboard::SelectAll() const {
  const Position length = calls_.Length();
  if (length == 0) return;
  // The editor draws a selection as its own only once it has claimed the
  // primary selection, which it does by copying the selected text: it is
  // left to claim the first character, and the whole text is then selected
  // without a claim.
  calls_.Call(Sci::SCI_SETSELECTION, 0, 0);
  calls_.Call(Sci::SCI_SETANCHOR, static_cast<std::uintptr_t>(calls_.Call(Sci::SCI_POSITIONAFTER)));
  calls_.Call(Sci::SCI_SETSELECTION, 0, length);
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) return;
  // What is selected when another program asks, as X11 owners serve it.
  clipboard->setMimeData(new LazyMimeData([editor = QPointer<const Sci>(&editor_),
                                           this] { return editor ? SelectedText() : QByteArray(); },
                                          false),
                         QClipboard::Selection);
}

void SelectionClipboard::Copy() const {
  if (calls_.Call(Sci::SCI_GETSELECTIONEMPTY)) return;
  if (calls_.Call(Sci::SCI_GETSELECTIONS) > 1 || calls_.Call(Sci::SCI_SELECTIONISRECTANGLE)) {
    // Pieces of lines, which the editor knows how to join.
    calls_.Call(Sci::SCI_COPY);
    return;
  }
  QApplication::clipboard()->setMimeData(new LazyMimeData(SelectedText(), false));
}

QByteArray SelectionClipboard::SelectedText() const {
  // One copy, straight out of the editor's buffer.
  const std::string_view text = calls_.Range(calls_.SelectionStart(), calls_.SelectionEnd());
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velkaro
