// A search of the editor's whole text with the editor's own search, from
// the selection on, wrapping around at the end.
#pragma once

#include <QString>

class QsciScintillaBase;

namespace velkaro {

struct SearchOptions {
  bool match_case = false;
  bool whole_word = false;
  bool backwards = false;
};

enum class SearchOutcome { kFound, kFoundAfterWrapping, kNotFound };

// Searches after the selection (before it, backwards) up to the end of the
// text, then from the other end. A match found is selected and scrolled into
// view; without one the selection stays as it was.
SearchOutcome FindInEditor(QsciScintillaBase& editor, const QString& text, SearchOptions options);

}  // namespace velkaro
