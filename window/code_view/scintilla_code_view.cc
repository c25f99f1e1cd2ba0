#include "window/code_view/scintilla_code_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QToolTip>
#include <cmath>
#include <functional>

#include "window/code_view/code_view_accessible.h"
#include "window/code_view/lazy_mime_data.h"
#include "window/code_view/text_encoding.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

constexpr const char* kFontName = "Courier New";
constexpr std::string_view kFirstContent = "CodeMemo";
const QKeySequence kCopyOriginKeys(Qt::CTRL | Qt::Key_L);
constexpr int kFontPixels = 11;

}  // namespace

ScintillaCodeView::ScintillaCodeView(QWidget* parent)
    : QsciScintillaBase(parent),
      calls_(*this),
      document_(calls_),
      edits_(calls_),
      text_(document_, edits_, kFirstContent),
      selection_(*this, calls_) {
  InstallCodeViewAccessible();

  for (int margin = 0; margin <= 4; ++margin) calls_.Call(SCI_SETMARGINWIDTHN, margin, 0);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  calls_.Call(SCI_SETWRAPMODE, SC_WRAP_NONE);
  // The horizontal range follows the widest line shown, as in a memo.
  calls_.Call(SCI_SETSCROLLWIDTHTRACKING, 1);

  const QPalette colours = palette();
  calls_.Call(SCI_STYLESETFONT, STYLE_DEFAULT, kFontName);
  // Scintilla takes sizes in points; the font is defined in pixels.
  const double points = kFontPixels * 72.0 / logicalDpiY();
  calls_.Call(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
              std::lround(points * static_cast<double>(SC_FONT_SIZE_MULTIPLIER)));
  calls_.Call(SCI_STYLESETFORE, STYLE_DEFAULT, EditorCalls::Colour(colours.color(QPalette::Text)));
  calls_.Call(SCI_STYLESETBACK, STYLE_DEFAULT, EditorCalls::Colour(colours.color(QPalette::Base)));
  calls_.Call(SCI_STYLECLEARALL);
  calls_.Call(SCI_SETSELFORE, 1, EditorCalls::Colour(colours.color(QPalette::HighlightedText)));
  calls_.Call(SCI_SETSELBACK, 1, EditorCalls::Colour(colours.color(QPalette::Highlight)));
  calls_.Call(SCI_SETCARETFORE, EditorCalls::Colour(colours.color(QPalette::Text)));

  // The document announces hand edits only, before each is made.
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this, [this] { edits_.EditComing(); });
  connect(this, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this,
          [this] { edits_.SavePointReached(); });
}

void ScintillaCodeView::Flush() {
  text_.Flush();
  calls_.Call(SCI_GOTOPOS, static_cast<std::uintptr_t>(calls_.Length()));
}

QString ScintillaCodeView::OriginText(std::size_t line) const {
  const LineOriginTable* origins = text_.Origins();
  if (!origins || line >= text_.LineCount()) return {};
  const std::optional<LineOrigin> origin = origins->Origin(line);
  if (!origin) return {};
  return DecodeShown(origin->full_path) + QLatin1Char(':') + QString::number(origin->line);
}

QString ScintillaCodeView::OriginsEndedText() {
  return tr("The text was edited: its origins return with Undo or a new run");
}

void ScintillaCodeView::CopyOrigin() {
  const QString text = OriginText(CaretLine());
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

std::size_t ScintillaCodeView::CaretLine() const {
  return static_cast<std::size_t>(calls_.LineFromPosition(calls_.CurrentPosition()));
}

void ScintillaCodeView::ShowLine(std::size_t line) {
  calls_.Call(SCI_GOTOLINE, line);
  calls_.Call(SCI_SETFIRSTVISIBLELINE, line);
  setFocus(Qt::OtherFocusReason);
}

bool ScintillaCodeView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QsciScintillaBase::viewportEvent(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  // Without wrapping or folding, every line of the text is one line on the screen.
  const Position line = calls_.Call(SCI_GETFIRSTVISIBLELINE) + at.y() / calls_.Call(SCI_TEXTHEIGHT);
  QString text = OriginText(static_cast<std::size_t>(line));
  if (!text_.Origins() && line < calls_.TextLineCount()) text = OriginsEndedText();
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, viewport());
  }
  return true;
}

QMimeData* ScintillaCodeView::toMimeData(const QByteArray& text, bool rectangular) const {
  return new LazyMimeData(text, rectangular);
}

void ScintillaCodeView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    // As the editor's own menu does: a click outside the selection moves the caret there.
    const Position at =
        calls_.Call(SCI_POSITIONFROMPOINT, static_cast<std::uintptr_t>(event->x()), event->y());
    if (at < calls_.SelectionStart() || at > calls_.SelectionEnd()) {
      calls_.Call(SCI_SETEMPTYSELECTION, static_cast<std::uintptr_t>(at));
    }
  }
  const bool selected = calls_.Call(SCI_GETSELECTIONEMPTY) == 0;
  QMenu menu(this);
  const auto add = [&](const QString& text, const QKeySequence& keys, bool enabled,
                       const std::function<void()>& run) {
    QAction* action = menu.addAction(text, run);
    action->setShortcut(keys);
    action->setEnabled(enabled);
  };
  const auto send = [this](unsigned int message) {
    return [this, message] { calls_.Call(message); };
  };
  add(tr("&Undo"), QKeySequence::Undo, calls_.Call(SCI_CANUNDO) != 0, send(SCI_UNDO));
  add(tr("&Redo"), QKeySequence::Redo, calls_.Call(SCI_CANREDO) != 0, send(SCI_REDO));
  menu.addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, selected, send(SCI_CUT));
  add(tr("&Copy"), QKeySequence::Copy, selected, [this] { selection_.Copy(); });
  add(tr("&Paste"), QKeySequence::Paste, calls_.Call(SCI_CANPASTE) != 0, send(SCI_PASTE));
  add(tr("&Delete"), QKeySequence(), selected, send(SCI_CLEAR));
  menu.addSeparator();
  add(tr("Select &All"), QKeySequence::SelectAll, calls_.Length() > 0,
      [this] { selection_.SelectAll(); });
  menu.addSeparator();
  add(tr("Copy origin"), kCopyOriginKeys, !OriginText(CaretLine()).isEmpty(),
      [this] { CopyOrigin(); });
  if (!menu_actions_.empty()) menu.addSeparator();
  for (QAction* action : menu_actions_) menu.addAction(action);
  menu.exec(event->globalPos());
}

void ScintillaCodeView::keyPressEvent(QKeyEvent* event) {
  // The editor's own Select All and Copy take the whole selection at once,
  // and its Ctrl+L cuts the line.
  if (event->matches(QKeySequence::SelectAll)) {
    selection_.SelectAll();
  } else if (event->matches(QKeySequence::Copy)) {
    selection_.Copy();
  } else if (QKeySequence(event->keyCombination()) == kCopyOriginKeys) {
    CopyOrigin();
  } else {
    QsciScintillaBase::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool ScintillaCodeView::focusNextPrevChild(bool next) {
  // QScintilla keeps the focus for itself; the memo passes it on.
  return QWidget::focusNextPrevChild(next);
}

}  // namespace velkaro
