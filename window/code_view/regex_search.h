// Regular expressions over UTF-8 text: PCRE2's 8-bit library, compiled to
// machine code by its JIT where the platform has one. It searches the bytes
// it is given where they lie, a whole editor buffer included, without copying
// them.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "window/code_view/text_match.h"

namespace velkaro {

class SearchSlices;

// A pattern PCRE2 refuses, or a search it gives up (too much backtracking),
// with PCRE2's own message.
class RegexError : public std::runtime_error {
 public:
  RegexError(const std::string& message, std::optional<Position> offset)
      : std::runtime_error(message), offset_(offset) {}
  // Where in the pattern PCRE2 stopped, in characters from its start; none
  // for a search given up.
  std::optional<Position> Offset() const { return offset_; }

 private:
  std::optional<Position> offset_;
};

struct RegexOptions {
  bool match_case = false;
  // Neither the character before the match nor the one after it is a word
  // character (\w: Unicode's letters and digits, and the underscore), as in
  // the find box's plain search (whole_word.h).
  bool whole_word = false;
};

// The text is taken as lines ending in CR LF (a lone CR or LF ends none):
// ^ and $ match at every line's start and end, $ before the CR, and . matches
// neither of the pair. A text that ends in CR LF ends with that line: no
// match starts after it, and $ matches before it, not after. \w, \d, \b and
// case go by Unicode. Every search sees the whole text, so that \b,
// lookarounds and $ look past where the search starts, and throws RegexError
// when PCRE2 gives it up. Where the JIT's stack does not hold a match, the
// search goes on in PCRE2's interpreter.
//
// With slices, a search stops when a slice's time is up and goes on, once
// SearchSlices::Next has run, from the try it was making; a try longer than a
// slice is taken again with the break run from inside it. A search stopped
// finds nothing, and so does every search after it.
class Regex {
 public:
  // The first block FindLast searches, back from where it starts.
  static constexpr Position kFirstBlockBytes = Position{64} * 1024;

  // The pattern is UTF-8. Throws RegexError when PCRE2 refuses it. The
  // slices, where given, must outlive the Regex.
  Regex(std::string_view pattern, RegexOptions options, SearchSlices* slices = nullptr);
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  ~Regex();

  // The first match that starts at or after `from`, passing over an empty
  // one at `from` itself when `not_empty_at_from`.
  std::optional<TextMatch> Find(std::string_view text, Position from,
                                bool not_empty_at_from = false);
  // Adds every match from the start of the text to `matches`, as Find finds
  // them one after the other: each searched for from the end of the one
  // before, and after an empty one, not empty there.
  void FindAll(std::string_view text, MatchList& matches);
  // The last of those matches that ends at or before `to`, passing over an
  // empty one at `to` itself when `not_empty_at_to`. It searches blocks back
  // from `to`, each starting at a line start, and counts the matches from
  // there: they are FindAll's unless one of FindAll's runs across that line
  // start. The first block's size is a parameter so that tests can reach the
  // blocks' boundaries with small texts.
  std::optional<TextMatch> FindLast(std::string_view text, Position to, bool not_empty_at_to,
                                    Position first_block_bytes = kFirstBlockBytes);

 private:
  struct Pcre;
  // The first match starting in [from, last_start].
  std::optional<TextMatch> Match(std::string_view text, Position from, bool not_empty_at_from,
                                 std::optional<Position> last_start);

  std::unique_ptr<Pcre> pcre_;
};

}  // namespace velkaro
