#include "window/code_view/editor_document.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// The first room reserved by a run; each growth doubles it, and past
// kLargeRoom adds half.
constexpr std::size_t kFirstReserve = 1 << 20;
constexpr std::size_t kLargeRoom = std::size_t{64} << 20;
// What a change notifies while nobody appends: the hand edits, before they
// are made. (Notices after an edit would also have QScintilla count the
// characters up to it, for accessibility, at every key typed.)
constexpr int kEditEvents = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

// A large document keeps its line starts as wide as a pointer; only a 64-bit
// build can use that.
constexpr bool kLargeText = sizeof(void*) >= 8;

}  // namespace

EditorDocument::EditorDocument(const EditorCalls& editor, std::size_t max_bytes,
                               std::size_t small_bytes)
    : editor_(editor),
      max_bytes_(std::min(max_bytes, MaxBytes())),
      small_bytes_(std::min(small_bytes, kSmallBytes)) {}

std::size_t EditorDocument::MaxBytes() {
  return kLargeText ? static_cast<std::size_t>(PTRDIFF_MAX) : kSmallBytes;
}

void EditorDocument::Renew() {
  // Without style bytes the document holds the text alone.
  Attach(Sci::SC_DOCUMENTOPTION_STYLES_NONE);
  reserved_ = 0;
}

void EditorDocument::Attach(int options) {
  void* const document = editor_.PointerCall(Sci::SCI_CREATEDOCUMENT, 0, options);
  Show(document);
  // The editor holds its own reference now.
  editor_.Call(Sci::SCI_RELEASEDOCUMENT, 0, document);
}

void EditorDocument::Show(void* document) {
  editor_.Call(Sci::SCI_SETDOCPOINTER, 0, document);
  editor_.Call(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
  editor_.Call(Sci::SCI_SETEOLMODE, Sci::SC_EOL_CRLF);
  editor_.Call(Sci::SCI_SETLEXER, Sci::SCLEX_NULL);
  editor_.Call(Sci::SCI_SETMODEVENTMASK, kEditEvents);
  // The horizontal range follows the widest line shown, from nothing.
  editor_.Call(Sci::SCI_SETSCROLLWIDTH, 1);
  large_ = (editor_.Call(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_TEXT_LARGE) != 0;
}

bool EditorDocument::MoveToLarge() {
  // The small document lives on, its text in one piece, until the large one
  // holds a copy of it.
  void* const small = editor_.PointerCall(Sci::SCI_GETDOCPOINTER);
  editor_.Call(Sci::SCI_ADDREFDOCUMENT, 0, small);
  const Position length = editor_.Length();
  const auto* const text =
      static_cast<const char*>(editor_.PointerCall(Sci::SCI_GETCHARACTERPOINTER));
  Attach(Sci::SC_DOCUMENTOPTION_STYLES_NONE | Sci::SC_DOCUMENTOPTION_TEXT_LARGE);
  // Room for the copy alone: the editor clears all the room it is given, and
  // the small document still holds the text.
  editor_.Call(Sci::SCI_ALLOCATE, length + 1);
  AppendQuietly({text, static_cast<std::size_t>(length)});
  const bool moved = editor_.Call(Sci::SCI_GETSTATUS) != Sci::SC_STATUS_BADALLOC;
  if (!moved) {
    Show(small);
    editor_.Call(Sci::SCI_SETSTATUS, Sci::SC_STATUS_BADALLOC);
  }
  editor_.Call(Sci::SCI_RELEASEDOCUMENT, 0, small);
  reserved_ = static_cast<std::size_t>(length);
  return moved;
}

void EditorDocument::AppendQuietly(std::string_view bytes) {
  // Nothing listens to the run's own appends; notifying them is most of an
  // append's cost.
  editor_.Call(Sci::SCI_SETMODEVENTMASK, 0);
  editor_.Call(Sci::SCI_SETUNDOCOLLECTION, 0);
  editor_.Call(Sci::SCI_APPENDTEXT, bytes.size(), bytes.data());
  editor_.Call(Sci::SCI_SETUNDOCOLLECTION, 1);
  // The text is the run's: undoing hand edits back to here can be told.
  editor_.Call(Sci::SCI_SETSAVEPOINT);
  editor_.Call(Sci::SCI_SETMODEVENTMASK, kEditEvents);
}

void EditorDocument::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  const auto length = static_cast<std::size_t>(editor_.Length());
  if (bytes.size() > max_bytes_ - length) {
    throw std::length_error("The text has grown past the " + std::to_string(max_bytes_) +
                            " bytes the code view can hold here");
  }
  editor_.Call(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
  if (Grow(length + bytes.size())) AppendQuietly(bytes);
  CheckMemory();
}

bool EditorDocument::HasRoomFor(std::size_t coming) const {
  return coming <= reserved_ - static_cast<std::size_t>(editor_.Length());
}

bool EditorDocument::Grow(std::size_t needed) {
  if (needed <= reserved_) return true;
  if (!large_ && needed > small_bytes_ && !MoveToLarge()) return false;
  // Growing the document by itself copies it far more often. Past a large
  // size, a smaller step keeps the room left over (all of it written, as
  // the editor clears it) nearer the text.
  const std::size_t most = large_ ? max_bytes_ : std::min(max_bytes_, small_bytes_);
  const std::size_t step = reserved_ < kLargeRoom ? reserved_ : reserved_ / 2;
  reserved_ = std::clamp(std::max(reserved_ + step, kFirstReserve), needed, most);
  editor_.Call(Sci::SCI_ALLOCATE, reserved_);
  return true;
}

void EditorDocument::CheckMemory() {
  // The editor turns its own memory errors into a status.
  if (editor_.Call(Sci::SCI_GETSTATUS) == Sci::SC_STATUS_BADALLOC) {
    editor_.Call(Sci::SCI_SETSTATUS, Sci::SC_STATUS_OK);
    reserved_ = static_cast<std::size_t>(editor_.Length());
    throw std::runtime_error("Not enough memory to hold the code view's text");
  }
}

}  // namespace velkaro
