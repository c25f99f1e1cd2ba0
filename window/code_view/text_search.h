// A search of the editor's whole text, from the selection on, wrapping
// around at the end, that finds exactly what the editor's own search finds
// without stepping through the text one character at a time; or a regular
// expression's matches (regex_search.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "window/code_view/editor_calls.h"
#include "window/code_view/text_match.h"

namespace velkaro {

class SearchSlices;

struct SearchOptions {
  bool match_case = false;
  // By the one rule of whole_word.h.
  bool whole_word = false;
  bool backwards = false;
  // The text is a regular expression (Regex), matched with the options'
  // match case and whole word.
  bool regular_expression = false;
};

// kStopped: the slices' break stopped the search.
enum class SearchOutcome { kFound, kFoundAfterWrapping, kNotFound, kStopped };

// Searches after the selection (before it, backwards) up to the end of the
// text, then from the other end. A match found is selected and scrolled into
// view; without one the selection stays as it was. A regular expression's
// match backwards is the last that ends at or before the selection's start;
// either way, an empty match where the selection is empty is passed over.
// Throws RegexError for a regular expression PCRE2 refuses or gives up on.
// With slices, the search works a slice at a time (search_slices.h).
SearchOutcome FindInEditor(const EditorCalls& editor, const QString& text, SearchOptions options,
                           SearchSlices* slices = nullptr);

// Adds every match from the start of the text to `matches`, none
// overlapping, each as Find Next would find it after the one before;
// `options.backwards` is not looked at. Answers how far the search went: the
// text's length, unless the slices' break stopped it. Throws as FindInEditor
// does.
Position FindAllInEditor(const EditorCalls& editor, const QString& text, SearchOptions options,
                         MatchList& matches, SearchSlices* slices = nullptr);

// The blocks FindInRange scans at a time: small, so that a character beyond
// ASCII in a text searched ignoring case leaves little text to the editor's
// own search.
constexpr Position kSearchBlockBytes = 128;

// What the editor's own search (SCI_SEARCHINTARGET) finds for the UTF-8
// `needle` in the text [from, to] with the options' match case, kept where it
// is a whole word when the options ask: the first match that starts at or
// after `from` and ends at or before `to`, the last such match when
// `options.backwards`. FindInEditor's search of each range; the size of the
// blocks is a parameter so that tests can reach the blocks' boundaries with
// small texts.
std::optional<TextMatch> FindInRange(const EditorCalls& editor, const QByteArray& needle,
                                     SearchOptions options, Position from, Position to,
                                     Position block_bytes = kSearchBlockBytes);

}  // namespace velkaro
