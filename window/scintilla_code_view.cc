#include "window/scintilla_code_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>

#include "window/lazy_mime_data.h"
#include "window/text_encoding.h"

namespace velkaro {
namespace {

constexpr const char* kFontName = "Courier New";
constexpr std::string_view kFirstContent = "CodeMemo";
const QKeySequence kCopyOriginKeys(Qt::CTRL | Qt::Key_L);
constexpr int kFontPixels = 11;
// Gathered text is handed to the editor once it reaches this size, which
// keeps the appends fast and bounds what is held twice.
constexpr std::size_t kChunkBytes = 512 * 1024;
// The first room reserved by a run; each growth at least doubles it.
constexpr std::size_t kFirstReserve = 1 << 20;

// QScintilla's own accessible counts the characters from the start of the
// text to the caret every time the caret moves, which takes half a second on
// a 100 MB text. The code view offers a plain accessible instead.
QAccessibleInterface* PlainAccessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(ScintillaCodeView::staticMetaObject.className()) ||
      !object->isWidgetType()) {
    return nullptr;
  }
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

}  // namespace

ScintillaCodeView::ScintillaCodeView(QWidget* parent)
    : QsciScintillaBase(parent), lines_(1), bytes_(kFirstContent.size()) {
  [[maybe_unused]] static const bool factory_installed = [] {
    QAccessible::installFactory(PlainAccessible);
    return true;
  }();

  // Nothing listens to modifications; notifying them is most of an append's cost.
  SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  NewDocument();

  for (int margin = 0; margin <= 4; ++margin) SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
  // The horizontal range follows the widest line shown, as in a memo.
  SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);

  const QPalette colours = palette();
  SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, kFontName);
  // Scintilla takes sizes in points; the font is defined in pixels.
  const double points = kFontPixels * 72.0 / logicalDpiY();
  const long size = std::lround(points * static_cast<double>(SC_FONT_SIZE_MULTIPLIER));
  SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, size);
  SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, colours.color(QPalette::Text));
  SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, colours.color(QPalette::Base));
  SendScintilla(SCI_STYLECLEARALL);
  SendScintilla(SCI_SETSELFORE, 1UL, colours.color(QPalette::HighlightedText));
  SendScintilla(SCI_SETSELBACK, 1UL, colours.color(QPalette::Highlight));
  SendScintilla(SCI_SETCARETFORE, colours.color(QPalette::Text));

  AppendText(kFirstContent);
}

void ScintillaCodeView::Clear() {
  gathered_.clear();
  lines_ = 0;
  bytes_ = 0;
  rule_ = ShownAs::kUtf8;
  origins_.Clear();
  NewDocument();
}

void ScintillaCodeView::Append(std::string_view line) {
  ++lines_;
  bytes_ += line.size() + 2;
  if (rule_ == ShownAs::kWindows1252) {
    AppendWindows1252AsUtf8(line, gathered_);
  } else {
    gathered_.append(line);
  }
  gathered_.append("\r\n");
  if (gathered_.size() >= kChunkBytes) HandOver();
}

std::size_t ScintillaCodeView::LineCount() const { return lines_; }

std::size_t ScintillaCodeView::ByteCount() const { return bytes_; }

void ScintillaCodeView::Flush() {
  HandOver();
  SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
}

void ScintillaCodeView::SelectAll() {
  const long length = SendScintilla(SCI_GETLENGTH);
  if (length == 0) return;
  // The editor draws a selection as its own only once it has claimed the
  // primary selection, which it does by copying the selected text: it is
  // left to claim the first character, and the whole text is then selected
  // without a claim.
  SendScintilla(SCI_SETSELECTION, 0UL, 0L);
  SendScintilla(SCI_SETANCHOR, SendScintilla(SCI_POSITIONAFTER, 0L));
  SendScintilla(SCI_SETSELECTION, 0UL, length);
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) return;
  // What is selected when another program asks, as X11 owners serve it.
  clipboard->setMimeData(new LazyMimeData(
                             [view = QPointer<const ScintillaCodeView>(this)] {
                               return view ? view->SelectedText() : QByteArray();
                             },
                             false),
                         QClipboard::Selection);
}

void ScintillaCodeView::Copy() {
  if (SendScintilla(SCI_GETSELECTIONEMPTY)) return;
  if (SendScintilla(SCI_GETSELECTIONS) > 1 || SendScintilla(SCI_SELECTIONISRECTANGLE)) {
    // Pieces of lines, which the editor knows how to join.
    SendScintilla(SCI_COPY);
    return;
  }
  QApplication::clipboard()->setMimeData(new LazyMimeData(SelectedText(), false));
}

QByteArray ScintillaCodeView::SelectedText() const {
  const long start = SendScintilla(SCI_GETSELECTIONSTART);
  const long length = SendScintilla(SCI_GETSELECTIONEND) - start;
  if (length <= 0) return {};
  // One copy, straight out of the editor's buffer.
  const auto* text = reinterpret_cast<const char*>(
      SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
  return QByteArray(text, static_cast<qsizetype>(length));
}

QString ScintillaCodeView::OriginText(std::size_t line) const {
  // Hand edits that add or remove lines would shift every origin after them.
  const auto editor_lines = static_cast<std::size_t>(SendScintilla(SCI_GETLINECOUNT));
  if (line >= lines_ || editor_lines != lines_ + 1 || !gathered_.empty()) return {};
  const std::optional<LineOrigin> origin = origins_.Origin(line);
  if (!origin) return {};
  return DecodeShown(origin->full_path) + QLatin1Char(':') + QString::number(origin->line);
}

void ScintillaCodeView::CopyOrigin() {
  const QString text = OriginText(CaretLine());
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

std::size_t ScintillaCodeView::CaretLine() const {
  return static_cast<std::size_t>(
      SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS)));
}

void ScintillaCodeView::ShowLine(std::size_t line) {
  SendScintilla(SCI_GOTOLINE, static_cast<unsigned long>(line));
  SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line));
  setFocus(Qt::OtherFocusReason);
}

bool ScintillaCodeView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QsciScintillaBase::viewportEvent(event);
  const QPoint at = static_cast<QHelpEvent*>(event)->pos();
  // Without wrapping or folding, every line of the text is one line on the screen.
  const long line =
      SendScintilla(SCI_GETFIRSTVISIBLELINE) + at.y() / SendScintilla(SCI_TEXTHEIGHT, 0L);
  const QString text = OriginText(static_cast<std::size_t>(line));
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
    const long at = SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(event->x()),
                                  static_cast<long>(event->y()));
    if (at < SendScintilla(SCI_GETSELECTIONSTART) || at > SendScintilla(SCI_GETSELECTIONEND)) {
      SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
    }
  }
  const bool selected = !SendScintilla(SCI_GETSELECTIONEMPTY);
  QMenu menu(this);
  const auto add = [&](const QString& text, const QKeySequence& keys, bool enabled,
                       const std::function<void()>& run) {
    QAction* action = menu.addAction(text, run);
    action->setShortcut(keys);
    action->setEnabled(enabled);
  };
  const auto send = [this](unsigned int message) {
    return [this, message] { SendScintilla(message); };
  };
  add(tr("&Undo"), QKeySequence::Undo, SendScintilla(SCI_CANUNDO) != 0, send(SCI_UNDO));
  add(tr("&Redo"), QKeySequence::Redo, SendScintilla(SCI_CANREDO) != 0, send(SCI_REDO));
  menu.addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, selected, send(SCI_CUT));
  add(tr("&Copy"), QKeySequence::Copy, selected, [this] { Copy(); });
  add(tr("&Paste"), QKeySequence::Paste, SendScintilla(SCI_CANPASTE) != 0, send(SCI_PASTE));
  add(tr("&Delete"), QKeySequence(), selected, send(SCI_CLEAR));
  menu.addSeparator();
  add(tr("Select &All"), QKeySequence::SelectAll, SendScintilla(SCI_GETLENGTH) > 0,
      [this] { SelectAll(); });
  menu.addSeparator();
  add(tr("Copy origin"), kCopyOriginKeys, !OriginText(CaretLine()).isEmpty(),
      [this] { CopyOrigin(); });
  menu.exec(event->globalPos());
}

void ScintillaCodeView::keyPressEvent(QKeyEvent* event) {
  // The editor's own Select All and Copy take the whole selection at once,
  // and its Ctrl+L cuts the line.
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (event->matches(QKeySequence::Copy)) {
    Copy();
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

void ScintillaCodeView::NewDocument() {
  // A document without style bytes holds the text alone.
  const long document =
      SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
  SendScintilla(SCI_SETDOCPOINTER, 0UL, reinterpret_cast<void*>(document));
  // The editor holds its own reference now.
  SendScintilla(SCI_RELEASEDOCUMENT, 0UL, reinterpret_cast<void*>(document));
  SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(SC_CP_UTF8));
  SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
  SendScintilla(SCI_SETLEXER, static_cast<unsigned long>(SCLEX_NULL));
  reserved_ = 0;
}

void ScintillaCodeView::HandOver() {
  if (gathered_.empty()) return;
  const std::size_t needed =
      static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)) + gathered_.size();
  if (needed > reserved_) {
    // Growing the document by itself copies it far more often.
    reserved_ = std::max({needed, 2 * reserved_, kFirstReserve});
    SendScintilla(SCI_ALLOCATE, reserved_);
  }
  AppendText(gathered_);
  gathered_.clear();
}

void ScintillaCodeView::AppendText(std::string_view text) {
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  SendScintilla(SCI_APPENDTEXT, text.size(), text.data());
  SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
}

}  // namespace velkaro
