// The find box's one rule for a whole word, in plain text and regular
// expressions alike: neither the character before a match nor the one after
// it is a word character, PCRE2's \w by Unicode (letters, digits and the
// underscore); the text's ends are none.
#pragma once

#include <memory>

#include "window/code_view/editor_calls.h"
#include "window/code_view/text_match.h"

namespace velkaro {

class WordEdges {
 public:
  WordEdges();
  WordEdges(const WordEdges&) = delete;
  WordEdges& operator=(const WordEdges&) = delete;
  ~WordEdges();

  // Whether `match`, in the editor's text, is a whole word.
  bool IsWhole(const EditorCalls& editor, TextMatch match);

 private:
  struct Pcre;
  std::unique_ptr<Pcre> pcre_;
};

}  // namespace velkaro
