// One typed layer over the editor. Every Scintilla message goes through the
// editor's direct function with arguments and results as wide as a pointer:
// QScintilla's SendScintilla answers in a long, which has 32 bits on 64-bit
// Windows and would cut positions past 2 GB, and the pointers some messages
// answer with, short.
#pragma once

#include <cstdint>
#include <string_view>

class QColor;
class QsciScintillaBase;

namespace velkaro {

// A byte offset into the editor's text, or a count of bytes or lines.
using Position = std::intptr_t;

class EditorCalls {
 public:
  // The editor must outlive the calls.
  explicit EditorCalls(const QsciScintillaBase& editor);

  std::intptr_t Call(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const;
  template <typename T>
  std::intptr_t Call(unsigned int message, std::uintptr_t w, const T* l) const {
    return Call(message, w, reinterpret_cast<std::intptr_t>(l));
  }
  // For the messages that answer with a pointer.
  void* PointerCall(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const;
  // A colour as Scintilla takes it.
  static std::intptr_t Colour(const QColor& colour);

  Position Length() const;
  Position LineCount() const;
  // The lines of the text: the editor's, less the empty one it counts after
  // a final line break.
  Position TextLineCount() const;
  Position LineFromPosition(Position position) const;
  Position PositionFromLine(Position line) const;
  Position CurrentPosition() const;
  Position SelectionStart() const;
  Position SelectionEnd() const;
  // The bytes [start, start + length) contiguous in the editor's buffer; valid
  // until the text next changes.
  const char* RangePointer(Position start, Position length) const;
  std::string_view Range(Position start, Position end) const;

 private:
  using DirectFunction = std::intptr_t (*)(void*, unsigned int, std::uintptr_t, std::intptr_t);
  DirectFunction function_;
  void* editor_;
};

}  // namespace velkaro
