#include "window/code_view/code_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <climits>

#include "window/code_view/scintilla_code_view.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// A text of one line, for Qt's own rules of words and sentences: applied to
// the line that holds an offset, not to the whole text.
class LineText : public QAccessibleTextInterface {
 public:
  explicit LineText(QString text) : text_(std::move(text)) {}
  QString text(int start, int end) const override { return text_.mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(text_.size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QString text_;
};

class CodeViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CodeViewAccessible(ScintillaCodeView* view)
      : QAccessibleWidget(view, QAccessible::EditableText), view_(*view) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index < 0 || index >= selectionCount()) return;
    const auto number = static_cast<std::uintptr_t>(index);
    *start = OffsetOf(Calls().Call(Sci::SCI_GETSELECTIONNSTART, number));
    *end = OffsetOf(Calls().Call(Sci::SCI_GETSELECTIONNEND, number));
  }
  int selectionCount() const override {
    if (Calls().Call(Sci::SCI_GETSELECTIONEMPTY)) return 0;
    return static_cast<int>(Calls().Call(Sci::SCI_GETSELECTIONS));
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    Calls().Call(Sci::SCI_SETEMPTYSELECTION,
                 static_cast<std::uintptr_t>(Calls().CurrentPosition()));
  }
  void setSelection(int, int start, int end) override {
    Calls().Call(Sci::SCI_SETSEL, static_cast<std::uintptr_t>(PositionOf(start)), PositionOf(end));
  }
  int cursorPosition() const override { return OffsetOf(Calls().CurrentPosition()); }
  void setCursorPosition(int position) override {
    Calls().Call(Sci::SCI_GOTOPOS, static_cast<std::uintptr_t>(PositionOf(position)));
  }
  QString text(int start, int end) const override {
    const std::string_view bytes = Calls().Range(PositionOf(start), PositionOf(end));
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  int characterCount() const override {
    EnsureIndex();
    return Clamp(Calls().Call(Sci::SCI_INDEXPOSITIONFROMLINE,
                              static_cast<std::uintptr_t>(Calls().LineCount()), kUtf16));
  }
  QRect characterRect(int offset) const override {
    const Position at = PositionOf(offset);
    const Position after = Calls().Call(Sci::SCI_POSITIONAFTER, static_cast<std::uintptr_t>(at));
    const auto x = static_cast<int>(Calls().Call(Sci::SCI_POINTXFROMPOSITION, 0, at));
    const auto y = static_cast<int>(Calls().Call(Sci::SCI_POINTYFROMPOSITION, 0, at));
    const auto right = static_cast<int>(Calls().Call(Sci::SCI_POINTXFROMPOSITION, 0, after));
    const auto height = static_cast<int>(Calls().Call(
        Sci::SCI_TEXTHEIGHT, static_cast<std::uintptr_t>(Calls().LineFromPosition(at))));
    const QPoint corner = view_.viewport()->mapToGlobal(QPoint(x, y));
    return {corner, QSize(std::max(right - x, 1), height)};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint at = view_.viewport()->mapFromGlobal(point);
    const Position position =
        Calls().Call(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<std::uintptr_t>(at.x()), at.y());
    return position < 0 ? -1 : OffsetOf(position);
  }
  void scrollToSubstring(int start, int end) override {
    Calls().Call(Sci::SCI_SCROLLRANGE, static_cast<std::uintptr_t>(PositionOf(end)),
                 PositionOf(start));
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return AroundOffset(offset, type, start, end, &QAccessibleTextInterface::textBeforeOffset, -1);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return AroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAfterOffset, 1);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return AroundOffset(offset, type, start, end, &QAccessibleTextInterface::textAtOffset, 0);
  }

 private:
  static constexpr int kUtf16 = Sci::SC_LINECHARACTERINDEX_UTF16;
  using Around = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                       int*) const;

  static int Clamp(Position offset) {
    return static_cast<int>(std::min<Position>(offset, INT_MAX));
  }
  const EditorCalls& Calls() const { return view_.Calls(); }

  void EnsureIndex() const {
    if ((Calls().Call(Sci::SCI_GETLINECHARACTERINDEX) & kUtf16) == 0) {
      Calls().Call(Sci::SCI_ALLOCATELINECHARACTERINDEX, kUtf16);
    }
  }
  // The byte position of a UTF-16 offset, clamped to the text.
  Position PositionOf(int offset) const {
    const int count = characterCount();
    offset = std::clamp(offset, 0, count);
    if (offset == count) return Calls().Length();
    const Position line =
        Calls().Call(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<std::uintptr_t>(offset), kUtf16);
    const Position line_offset =
        Calls().Call(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<std::uintptr_t>(line), kUtf16);
    return Calls().Call(Sci::SCI_POSITIONRELATIVECODEUNITS,
                        static_cast<std::uintptr_t>(Calls().PositionFromLine(line)),
                        offset - line_offset);
  }
  int OffsetOf(Position position) const {
    EnsureIndex();
    const Position line = Calls().LineFromPosition(position);
    const Position start = Calls().PositionFromLine(line);
    return Clamp(
        Calls().Call(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<std::uintptr_t>(line), kUtf16) +
        Calls().Call(Sci::SCI_COUNTCODEUNITS, static_cast<std::uintptr_t>(start), position));
  }

  // Lines are the editor's; anything smaller is found within the line that
  // holds the offset (or the line before or after it, for lines), and the
  // whole text only when a reader asks for no boundary at all.
  QString AroundOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end,
                       Around within_line, int line_step) const {
    if (type == QAccessible::NoBoundary) {
      *start = 0;
      *end = characterCount();
      return text(*start, *end);
    }
    Position line = Calls().LineFromPosition(PositionOf(offset));
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
      line += line_step;
      if (line < 0 || line >= Calls().LineCount()) {
        *start = *end = -1;
        return {};
      }
      *start = OffsetOf(Calls().PositionFromLine(line));
      *end = OffsetOf(Calls().PositionFromLine(line + 1));
      return text(*start, *end);
    }
    const int line_start = OffsetOf(Calls().PositionFromLine(line));
    const LineText line_text(text(line_start, OffsetOf(Calls().PositionFromLine(line + 1))));
    const QString found = (line_text.*within_line)(offset - line_start, type, start, end);
    if (*start >= 0) *start += line_start;
    if (*end >= 0) *end += line_start;
    return found;
  }

  ScintillaCodeView& view_;
};

QAccessibleInterface* MakeAccessible(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(ScintillaCodeView::staticMetaObject.className())) return nullptr;
  return new CodeViewAccessible(static_cast<ScintillaCodeView*>(object));
}

}  // namespace

void InstallCodeViewAccessible() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
}

}  // namespace velkaro
