#include "window/code_view/text_search.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/ascii.h"
#include "window/code_view/regex_search.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// Ignoring case, the editor folds the text one character at a time and
// compares it with the folded needle: each character of a match folds to at
// least one byte of an ASCII needle, and is at most four bytes long.
constexpr Position kMatchBytesPerNeedleByte = 4;

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// `text` in lower case into `folded`; false where the text is not all ASCII.
// One pass without branches over plain pointers, which the compiler
// vectorizes.
bool FoldAsciiText(std::string_view text, std::string& folded) {
  folded.resize(text.size());
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(folded.data());
  unsigned char seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    seen |= in[i];
    out[i] = static_cast<unsigned char>(AsciiLower(static_cast<char>(in[i])));
  }
  return seen < 0x80;
}

// The editor's own search, with the options' match case and whole word.
class EditorSearch {
 public:
  EditorSearch(const EditorCalls& editor, const QByteArray& needle, SearchOptions options)
      : editor_(editor), needle_(needle), whole_word_(options.whole_word) {
    editor_.Call(Sci::SCI_SETSEARCHFLAGS, (options.match_case ? Sci::SCFIND_MATCHCASE : 0) |
                                              (options.whole_word ? Sci::SCFIND_WHOLEWORD : 0));
  }

  // The first match in [from, to], the last when `backwards`.
  std::optional<TextMatch> Find(Position from, Position to, bool backwards) const {
    // A target whose start lies after its end is searched backwards.
    editor_.Call(Sci::SCI_SETTARGETRANGE, static_cast<std::uintptr_t>(backwards ? to : from),
                 backwards ? from : to);
    const Position start = editor_.Call(
        Sci::SCI_SEARCHINTARGET, static_cast<std::uintptr_t>(needle_.size()), needle_.constData());
    if (start < 0) return std::nullopt;
    return TextMatch{start, editor_.Call(Sci::SCI_GETTARGETEND)};
  }

  // The editor's match at `start`, where a match takes the needle's bytes
  // exactly: with match case, or in text all ASCII. This is where the
  // editor applies its whole word rule, which looks at the characters around;
  // asked first on its own, it turns most candidates down at less cost.
  std::optional<TextMatch> MatchAt(Position start) const {
    const Position end = start + needle_.size();
    if (whole_word_ &&
        editor_.Call(Sci::SCI_ISRANGEWORD, static_cast<std::uintptr_t>(start), end) == 0) {
      return std::nullopt;
    }
    std::optional<TextMatch> match = Find(start, end, false);
    if (match && match->start != start) match.reset();
    return match;
  }

 private:
  const EditorCalls& editor_;
  const QByteArray& needle_;
  bool whole_word_;
};

// Where the needle's bytes lie in a block of text: exactly, or ignoring ASCII
// case in a block all ASCII. Either way the editor's matches there are among
// them; its whole word rule is left to it.
class ByteScanner {
 public:
  ByteScanner(std::string_view needle, bool ignore_case)
      : ignore_case_(ignore_case), needle_(needle) {
    if (ignore_case_) FoldAsciiText(needle, needle_);
  }

  // The offsets in `text`, before `starts_before`, at which the needle
  // starts, in order; false, with none, when the case is ignored and the text
  // is not all ASCII.
  bool Scan(std::string_view text, std::size_t starts_before, std::vector<std::size_t>& starts) {
    starts.clear();
    if (ignore_case_) {
      if (!FoldAsciiText(text, folded_)) return false;
      text = folded_;
    }
    for (std::size_t at = text.find(needle_); at < starts_before; at = text.find(needle_, at + 1)) {
      starts.push_back(at);
    }
    return true;
  }

 private:
  bool ignore_case_;
  std::string needle_;
  std::string folded_;
};

}  // namespace

std::optional<TextMatch> FindInRange(const EditorCalls& editor, const QByteArray& needle,
                                     SearchOptions options, Position from, Position to,
                                     Position block_bytes) {
  const bool backwards = options.backwards;
  const EditorSearch search(editor, needle, options);
  const std::string_view needle_bytes(needle.constData(), static_cast<std::size_t>(needle.size()));
  // Ignoring case, how the editor folds characters beyond ASCII is its
  // build's (this one folds only A to Z; a Unicode folder makes U+212A KELVIN
  // SIGN a k), which no byte comparison is sure to follow: a needle beyond
  // ASCII, and below text beyond ASCII, are left to the editor's own search.
  if (needle.isEmpty() || (!options.match_case && !IsAscii(needle_bytes))) {
    return search.Find(from, to, backwards);
  }
  const Position needle_size = needle.size();
  // Contiguous without moving the editor's gap when it lies outside the range,
  // as it does after appends.
  const char* text = editor.RangePointer(from, to - from);
  ByteScanner scanner(needle_bytes, !options.match_case);
  std::vector<std::size_t> starts;
  const Position blocks = (to - from + block_bytes - 1) / block_bytes;
  for (Position i = 0; i < blocks; ++i) {
    const Position start = from + (backwards ? blocks - 1 - i : i) * block_bytes;
    const Position end = std::min(start + block_bytes, to);
    // A match starting in the block reaches up to the needle's size less one
    // byte past it.
    const Position scanned_end = std::min(end + needle_size - 1, to);
    if (scanner.Scan({text + (start - from), static_cast<std::size_t>(scanned_end - start)},
                     static_cast<std::size_t>(end - start), starts)) {
      if (backwards) std::reverse(starts.begin(), starts.end());
      for (const std::size_t offset : starts) {
        if (auto match = search.MatchAt(start + static_cast<Position>(offset))) return match;
      }
      continue;
    }
    // Text beyond ASCII, ignoring case: the editor's own search, over a
    // window that holds any match starting in the block.
    const Position window_end = std::min(end + needle_size * kMatchBytesPerNeedleByte, to);
    const std::optional<TextMatch> match = search.Find(start, window_end, backwards);
    // Forward, a match starting after the block is found again from the next
    // one. Backward, the blocks after this one hold no match, so one found
    // from its start on is the last; one found before its start, in the
    // character that holds its first byte, is found again in the block
    // before.
    if (match && (backwards ? match->start >= start : match->start < end)) return match;
  }
  return std::nullopt;
}

namespace {

// What FindInEditor selects: the match found first after the selection (before
// it, backwards), else from the other end of the text.
struct Found {
  std::optional<TextMatch> match;
  bool wrapped = false;
};

Found FindText(const EditorCalls& editor, const QByteArray& needle, SearchOptions options,
               Position start, Position end) {
  const Position length = editor.Length();
  const auto find = [&](Position from, Position to) {
    return FindInRange(editor, needle, options, from, to);
  };
  if (auto match = options.backwards ? find(0, start) : find(end, length)) return {match};
  return {options.backwards ? find(start, length) : find(0, end), true};
}

Regex CompiledRegex(const QByteArray& pattern, SearchOptions options) {
  return {std::string_view(pattern.constData(), static_cast<std::size_t>(pattern.size())),
          {.match_case = options.match_case, .whole_word = options.whole_word}};
}

Found FindRegex(const EditorCalls& editor, const QByteArray& pattern, SearchOptions options,
                Position start, Position end) {
  Regex regex = CompiledRegex(pattern, options);
  const std::string_view text = editor.Range(0, editor.Length());
  // An empty match where the selection is empty is the selection itself.
  const bool not_empty_here = start == end;
  if (auto match = options.backwards ? regex.FindLast(text, start, not_empty_here)
                                     : regex.Find(text, end, not_empty_here)) {
    return {match};
  }
  const auto length = static_cast<Position>(text.size());
  return {options.backwards ? regex.FindLast(text, length, false) : regex.Find(text, 0), true};
}

}  // namespace

SearchOutcome FindInEditor(const EditorCalls& editor, const QString& text, SearchOptions options) {
  const QByteArray needle = text.toUtf8();
  if (needle.isEmpty()) return SearchOutcome::kNotFound;
  const Position start = editor.SelectionStart();
  const Position end = editor.SelectionEnd();
  const Found found = options.regular_expression ? FindRegex(editor, needle, options, start, end)
                                                 : FindText(editor, needle, options, start, end);
  if (!found.match) return SearchOutcome::kNotFound;
  editor.Call(Sci::SCI_SETSEL, static_cast<std::uintptr_t>(found.match->start), found.match->end);
  return found.wrapped ? SearchOutcome::kFoundAfterWrapping : SearchOutcome::kFound;
}

std::vector<TextMatch> FindAllInEditor(const EditorCalls& editor, const QString& text,
                                       SearchOptions options) {
  const QByteArray needle = text.toUtf8();
  if (needle.isEmpty()) return {};
  const Position length = editor.Length();
  if (options.regular_expression) {
    return CompiledRegex(needle, options).FindAll(editor.Range(0, length));
  }
  options.backwards = false;
  std::vector<TextMatch> matches;
  for (Position from = 0; const auto match = FindInRange(editor, needle, options, from, length);) {
    matches.push_back(*match);
    from = match->end;
  }
  return matches;
}

}  // namespace velkaro
