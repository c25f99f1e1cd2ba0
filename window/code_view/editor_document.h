// The editor's text as a run fills it: appended to in large pieces, without
// undo history or change notifications, its room reserved ahead.
#pragma once

#include <cstddef>
#include <string_view>

#include "window/code_view/editor_calls.h"

namespace velkaro {

class EditorDocument {
 public:
  // The editor must outlive the document. The text holds at most
  // `max_bytes`, and never more than MaxBytes().
  explicit EditorDocument(const EditorCalls& editor, std::size_t max_bytes = MaxBytes());

  // Replaces the editor's document with a new, empty one, and the horizontal
  // scroll range with that of an empty text.
  void Renew();
  // Appends the bytes at the end, the editor's save point after them.
  // Throws, leaving the text as it was, when the text would grow past its
  // most or memory runs out.
  void Append(std::string_view bytes);

  // The most bytes the editor's text can hold in this build.
  static std::size_t MaxBytes();

 private:
  const EditorCalls& editor_;
  std::size_t max_bytes_;
  // Room reserved in the document, grown geometrically as a run appends.
  std::size_t reserved_ = 0;
};

}  // namespace velkaro
