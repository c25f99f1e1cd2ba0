#include "window/scintilla_code_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "window/text_encoding.h"

namespace velkaro {
namespace {

constexpr const char* kFontName = "Courier New";
constexpr std::string_view kFirstContent = "CodeMemo";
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
