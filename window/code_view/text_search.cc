#include "window/code_view/text_search.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/ascii.h"
#include "window/code_view/regex_search.h"
#include "window/code_view/search_slices.h"
#include "window/code_view/whole_word.h"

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

// Where the needle's bytes lie in a block of text: exactly, or ignoring ASCII
// case in a block all ASCII. Either way they are the editor's matches there.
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

// The editor's own search with the options' match case, where the needle's
// bytes cannot be compared; whole words kept by the one rule.
class PlainSearch {
 public:
  PlainSearch(const EditorCalls& editor, const QByteArray& needle, SearchOptions options,
              Position block_bytes)
      : editor_(editor),
        needle_(needle),
        options_(options),
        block_bytes_(block_bytes),
        scanner_({needle.constData(), static_cast<std::size_t>(needle.size())},
                 !options.match_case) {
    editor_.Call(Sci::SCI_SETSEARCHFLAGS, options.match_case ? Sci::SCFIND_MATCHCASE : 0);
  }

  // The longest match: a needle's byte folds from at most a character.
  Position Reach() const { return needle_.size() * kMatchBytesPerNeedleByte; }

  // Hands `visit` the matches in [from, to] that are kept, in order (the last
  // first, backwards), overlapping ones too, until it answers false.
  template <typename Visit>
  void Each(Position from, Position to, bool backwards, Visit visit) {
    const std::string_view needle(needle_.constData(), static_cast<std::size_t>(needle_.size()));
    // Ignoring case, how the editor folds characters beyond ASCII is its
    // build's (this one folds only A to Z; a Unicode folder makes U+212A
    // KELVIN SIGN a k), which no byte comparison is sure to follow: a needle
    // beyond ASCII, and below text beyond ASCII, are left to the editor's own
    // search.
    if (needle.empty() || (!options_.match_case && !IsAscii(needle))) {
      EditorEach(from, to, backwards, from, to + 1, visit);
      return;
    }
    const Position needle_size = needle_.size();
    // Contiguous without moving the editor's gap when it lies outside the
    // range, as it does after appends.
    const char* text = editor_.RangePointer(from, to - from);
    const Position blocks = (to - from + block_bytes_ - 1) / block_bytes_;
    for (Position i = 0; i < blocks; ++i) {
      const Position start = from + (backwards ? blocks - 1 - i : i) * block_bytes_;
      const Position end = std::min(start + block_bytes_, to);
      // A match starting in the block reaches up to the needle's size less
      // one byte past it.
      const Position scanned_end = std::min(end + needle_size - 1, to);
      if (scanner_.Scan({text + (start - from), static_cast<std::size_t>(scanned_end - start)},
                        static_cast<std::size_t>(end - start), starts_)) {
        if (backwards) std::reverse(starts_.begin(), starts_.end());
        for (const std::size_t offset : starts_) {
          const Position at = start + static_cast<Position>(offset);
          if (Kept({at, at + needle_size}) && !visit(TextMatch{at, at + needle_size})) return;
        }
        continue;
      }
      // Text beyond ASCII, ignoring case: the editor's own search, over a
      // window that holds any match starting in the block.
      if (!EditorEach(start, std::min(end + Reach(), to), backwards, start, end, visit)) return;
    }
  }

 private:
  bool Kept(TextMatch match) { return !options_.whole_word || edges_.IsWhole(editor_, match); }

  // The editor's first match in [from, to], the last when `backwards`.
  std::optional<TextMatch> EditorFind(Position from, Position to, bool backwards) const {
    // A target whose start lies after its end is searched backwards.
    editor_.Call(Sci::SCI_SETTARGETRANGE, static_cast<std::uintptr_t>(backwards ? to : from),
                 backwards ? from : to);
    const Position start = editor_.Call(
        Sci::SCI_SEARCHINTARGET, static_cast<std::uintptr_t>(needle_.size()), needle_.constData());
    if (start < 0) return std::nullopt;
    return TextMatch{start, editor_.Call(Sci::SCI_GETTARGETEND)};
  }

  // Each's visit of the editor's matches in [from, to] that start in
  // [starts_from, starts_before); false once `visit` has answered false.
  // Backwards, a match passed over leaves the ones that end before it, which
  // are all the others where matches are as long as the needle's bytes.
  template <typename Visit>
  bool EditorEach(Position from, Position to, bool backwards, Position starts_from,
                  Position starts_before, Visit& visit) {
    while (from <= to) {
      const std::optional<TextMatch> match = EditorFind(from, to, backwards);
      if (!match || match->start < starts_from || (!backwards && match->start >= starts_before)) {
        return true;
      }
      if (match->start < starts_before && Kept(*match) && !visit(*match)) return false;
      if (backwards) {
        to = editor_.Call(Sci::SCI_POSITIONBEFORE, static_cast<std::uintptr_t>(match->end));
        if (to >= match->end) return true;
      } else {
        from = editor_.Call(Sci::SCI_POSITIONAFTER, static_cast<std::uintptr_t>(match->start));
        if (from <= match->start) return true;
      }
    }
    return true;
  }

  const EditorCalls& editor_;
  const QByteArray& needle_;
  SearchOptions options_;
  Position block_bytes_;
  ByteScanner scanner_;
  std::vector<std::size_t> starts_;
  WordEdges edges_;
};

// Plain text searched between two looks at the clock: a small part of a
// slice's time, and more than a needle's reach.
constexpr Position kSliceBytes = Position{256} << 10;

Position SliceBytes(const PlainSearch& search) { return std::max(kSliceBytes, 2 * search.Reach()); }

std::optional<TextMatch> FirstIn(PlainSearch& search, Position from, Position to, bool backwards) {
  std::optional<TextMatch> first;
  search.Each(from, to, backwards, [&first](TextMatch match) {
    first = match;
    return false;
  });
  return first;
}

// FindInRange a slice of the range at a time; none once stopped.
std::optional<TextMatch> FindInSlices(PlainSearch& search, Position from, Position to,
                                      bool backwards, SearchSlices& slices) {
  const Position slice = SliceBytes(search);
  for (;;) {
    if (slices.TimeUp() && !slices.Next(backwards ? to : from)) return std::nullopt;
    // A match that starts in the slice ends within the needle's reach of its
    // end: searched the slice's end, the next slice takes up from there.
    if (backwards) {
      const Position start = std::max(from, to - slice);
      if (auto match = FirstIn(search, start, to, true)) return match;
      if (start == from) return std::nullopt;
      to = start + search.Reach();
    } else {
      const Position end = std::min(to, from + slice);
      if (auto match = FirstIn(search, from, std::min(to, end + search.Reach()), false)) {
        return match;
      }
      if (end == to) return std::nullopt;
      from = end;
    }
  }
}

}  // namespace

std::optional<TextMatch> FindInRange(const EditorCalls& editor, const QByteArray& needle,
                                     SearchOptions options, Position from, Position to,
                                     Position block_bytes) {
  PlainSearch search(editor, needle, options, block_bytes);
  return FirstIn(search, from, to, options.backwards);
}

namespace {

// What FindInEditor selects: the match found first after the selection (before
// it, backwards), else from the other end of the text.
struct Found {
  std::optional<TextMatch> match;
  bool wrapped = false;
};

Found FindText(const EditorCalls& editor, const QByteArray& needle, SearchOptions options,
               Position start, Position end, SearchSlices& slices) {
  const Position length = editor.Length();
  PlainSearch search(editor, needle, options, kSearchBlockBytes);
  const auto find = [&](Position from, Position to) {
    return FindInSlices(search, from, to, options.backwards, slices);
  };
  if (auto match = options.backwards ? find(0, start) : find(end, length)) return {match};
  if (slices.Stopped()) return {};
  return {options.backwards ? find(start, length) : find(0, end), true};
}

Regex CompiledRegex(const QByteArray& pattern, SearchOptions options, SearchSlices& slices) {
  return {std::string_view(pattern.constData(), static_cast<std::size_t>(pattern.size())),
          {.match_case = options.match_case, .whole_word = options.whole_word},
          &slices};
}

Found FindRegex(const EditorCalls& editor, const QByteArray& pattern, SearchOptions options,
                Position start, Position end, SearchSlices& slices) {
  Regex regex = CompiledRegex(pattern, options, slices);
  const std::string_view text = editor.Range(0, editor.Length());
  // An empty match where the selection is empty is the selection itself.
  const bool not_empty_here = start == end;
  if (auto match = options.backwards ? regex.FindLast(text, start, not_empty_here)
                                     : regex.Find(text, end, not_empty_here)) {
    return {match};
  }
  if (slices.Stopped()) return {};
  const auto length = static_cast<Position>(text.size());
  return {options.backwards ? regex.FindLast(text, length, false) : regex.Find(text, 0), true};
}

}  // namespace

SearchOutcome FindInEditor(const EditorCalls& editor, const QString& text, SearchOptions options,
                           SearchSlices* slices) {
  const QByteArray needle = text.toUtf8();
  if (needle.isEmpty()) return SearchOutcome::kNotFound;
  SearchSlices unbounded;
  SearchSlices& in = slices ? *slices : unbounded;
  const Position start = editor.SelectionStart();
  const Position end = editor.SelectionEnd();
  const Found found = options.regular_expression
                          ? FindRegex(editor, needle, options, start, end, in)
                          : FindText(editor, needle, options, start, end, in);
  if (in.Stopped()) return SearchOutcome::kStopped;
  if (!found.match) return SearchOutcome::kNotFound;
  editor.Call(Sci::SCI_SETSEL, static_cast<std::uintptr_t>(found.match->start), found.match->end);
  return found.wrapped ? SearchOutcome::kFoundAfterWrapping : SearchOutcome::kFound;
}

Position FindAllInEditor(const EditorCalls& editor, const QString& text, SearchOptions options,
                         MatchList& matches, SearchSlices* slices) {
  const QByteArray needle = text.toUtf8();
  const Position length = editor.Length();
  if (needle.isEmpty()) return length;
  SearchSlices unbounded;
  SearchSlices& in = slices ? *slices : unbounded;
  if (options.regular_expression) {
    Regex regex = CompiledRegex(needle, options, in);
    regex.FindAll(editor.Range(0, length), matches);
    return in.Stopped() ? (matches.Empty() ? 0 : matches.Back().end) : length;
  }
  options.backwards = false;
  PlainSearch search(editor, needle, options, kSearchBlockBytes);
  const Position slice = SliceBytes(search);
  // Past the end of the last match added: a match found that starts before
  // it overlaps that one.
  Position next = 0;
  for (Position from = 0; from < length; from += slice) {
    if (in.TimeUp() && !in.Next(from)) return from;
    const Position end = std::min(length, from + slice);
    search.Each(from, std::min(length, end + search.Reach()), false, [&](TextMatch match) {
      if (match.start >= end) return false;
      if (match.start >= next) {
        matches.Add(match);
        next = match.end;
      }
      return true;
    });
  }
  return length;
}

}  // namespace velkaro
