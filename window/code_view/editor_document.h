// The editor's text as a run fills it: appended to in large pieces, without
// undo history or change notifications, its room reserved ahead.
#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

#include "window/code_view/editor_calls.h"

namespace velkaro {

class EditorDocument {
 public:
  // The editor must outlive the document. The text holds at most
  // `max_bytes`, and never more than MaxBytes(). Up to `small_bytes` it is kept
  // in a document whose line starts take 4 bytes, past them (once, as an
  // append crosses them) in a large one, whose line starts are as wide as a
  // pointer.
  explicit EditorDocument(const EditorCalls& editor, std::size_t max_bytes = MaxBytes(),
                          std::size_t small_bytes = kSmallBytes);

  // Replaces the editor's document with a new, empty one, and the horizontal
  // scroll range with that of an empty text.
  void Renew();
  // Appends the bytes at the end, the editor's save point after them.
  // Throws, leaving the text as it was, when the text would grow past its
  // most or memory runs out.
  void Append(std::string_view bytes);
  // Whether `coming` more bytes fit in the room reserved, with no growth.
  bool HasRoomFor(std::size_t coming) const;
  // The room reserved: a growth copies the whole text into a larger one.
  std::size_t Reserved() const { return reserved_; }

  // The most bytes the editor's text can hold in this build.
  static std::size_t MaxBytes();
  // The most a document with 4-byte line starts holds.
  static constexpr std::size_t kSmallBytes = INT_MAX;

 private:
  // Makes a new document with the options given the editor's.
  void Attach(int options);
  // Makes the document the editor's and sets the editor's own settings for it.
  void Show(void* document);
  // Moves the text into a large document with room for it alone; on running
  // out of memory, leaves the small one the editor's, with the editor's
  // memory status saying so, and gives false.
  bool MoveToLarge();
  // Appends without the change notifications nor undo history.
  void AppendQuietly(std::string_view bytes);
  // Makes room for `needed` bytes, giving false where memory ran out.
  bool Grow(std::size_t needed);
  // Throws where the editor ran out of memory.
  void CheckMemory();

  const EditorCalls& editor_;
  std::size_t max_bytes_;
  std::size_t small_bytes_;
  bool large_ = false;
  // Room reserved in the document, grown geometrically as a run appends.
  std::size_t reserved_ = 0;
};

}  // namespace velkaro
