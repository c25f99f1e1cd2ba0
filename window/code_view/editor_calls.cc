#include "window/code_view/editor_calls.h"

#include <Qsci/qsciscintillabase.h>

#include <QColor>

namespace velkaro {

using Sci = QsciScintillaBase;

EditorCalls::EditorCalls(const QsciScintillaBase& editor)
    : function_(reinterpret_cast<DirectFunction>(
          editor.SendScintillaPtrResult(Sci::SCI_GETDIRECTFUNCTION))),
      editor_(editor.SendScintillaPtrResult(Sci::SCI_GETDIRECTPOINTER)) {}

std::intptr_t EditorCalls::Call(unsigned int message, std::uintptr_t w, std::intptr_t l) const {
  return function_(editor_, message, w, l);
}

void* EditorCalls::PointerCall(unsigned int message, std::uintptr_t w, std::intptr_t l) const {
  return reinterpret_cast<void*>(Call(message, w, l));
}

std::intptr_t EditorCalls::Colour(const QColor& colour) {
  return (colour.blue() << 16) | (colour.green() << 8) | colour.red();
}

Position EditorCalls::Length() const { return Call(Sci::SCI_GETLENGTH); }

Position EditorCalls::LineCount() const { return Call(Sci::SCI_GETLINECOUNT); }

Position EditorCalls::TextLineCount() const {
  const Position lines = LineCount();
  return PositionFromLine(lines - 1) == Length() ? lines - 1 : lines;
}

Position EditorCalls::LineFromPosition(Position position) const {
  return Call(Sci::SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(position));
}

Position EditorCalls::PositionFromLine(Position line) const {
  return Call(Sci::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(line));
}

Position EditorCalls::CurrentPosition() const { return Call(Sci::SCI_GETCURRENTPOS); }

Position EditorCalls::SelectionStart() const { return Call(Sci::SCI_GETSELECTIONSTART); }

Position EditorCalls::SelectionEnd() const { return Call(Sci::SCI_GETSELECTIONEND); }

const char* EditorCalls::RangePointer(Position start, Position length) const {
  return static_cast<const char*>(
      PointerCall(Sci::SCI_GETRANGEPOINTER, static_cast<std::uintptr_t>(start), length));
}

std::string_view EditorCalls::Range(Position start, Position end) const {
  if (end <= start) return {};
  return {RangePointer(start, end - start), static_cast<std::size_t>(end - start)};
}

}  // namespace velkaro
