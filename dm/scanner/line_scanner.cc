#include "dm/scanner/line_scanner.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkaro::dm {

namespace {

// The bytes each state must stop at; runs of any other byte are skipped one
// table look-up each.
using StopTable = std::array<bool, 256>;

constexpr StopTable MakeTable(std::string_view stops) {
  StopTable table{};
  for (const char c : stops) table[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr StopTable kCodeStops = MakeTable("/\"{}'()[]");
constexpr StopTable kStringStops = MakeTable("\"\\[");
constexpr StopTable kCommentStops = MakeTable("/*");

// Outside strings: +1 for an opener, -1 for a closer, kStop for the other
// bytes to stop at.
constexpr std::int8_t kStop = 2;
using StepTable = std::array<std::int8_t, 256>;
constexpr StepTable MakeSteps() {
  StepTable table{};
  table['('] = table['['] = 1;
  table[')'] = table[']'] = -1;
  for (const char c : std::string_view("/\"{}'")) table[static_cast<unsigned char>(c)] = kStop;
  return table;
}
constexpr StepTable kCodeSteps = MakeSteps();

// Strings nest in a line through their [ ] expressions, which may hold
// strings of their own. Deeper nesting than this is taken as string to the
// end of the line: no real code comes near it.
constexpr std::size_t kMaxNesting = 64;

enum class Frame : std::uint8_t { kString, kMultilineString, kExpression };

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// Bits set in a 16-bit mask, without the call a target lacking a popcount
// instruction makes of std::popcount.
int CountBits(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}

const char* Skip(const StopTable& stops, const char* p, const char* end) {
  while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

class Scanner {
 public:
  Scanner(std::string_view line, const LexState& at_start, const char* readable_end)
      : begin_(line.data()),
        end_(line.data() + line.size()),
        readable_end_(readable_end > end_ ? readable_end : end_),
        p_(begin_),
        comment_depth_(at_start.comment_depth),
        brackets_(at_start.bracket_depth) {
    if (at_start.in_multiline_string) Push(Frame::kMultilineString);
  }

  LineScan Run() {
    LineScan scan;
    const char* indent = begin_;
    while (indent < end_ && IsSpace(*indent)) ++indent;
    scan.indent = static_cast<std::size_t>(indent - begin_);
    if (comment_depth_ == 0) p_ = indent;
    // Each state's loop runs until the state changes (true) or the line ends.
    for (bool more = true; more;) {
      if (comment_depth_ != 0) {
        more = InComment();
      } else if (depth_ != 0 && frames_[depth_ - 1] != Frame::kExpression) {
        more = InString();
      } else {
        more = InCode(scan);
      }
    }
    scan.code_end = CodeEnd();
    scan.next.comment_depth = comment_depth_;
    scan.next.bracket_depth = brackets_;
    for (std::size_t f = 0; f < depth_; ++f) {
      if (frames_[f] == Frame::kMultilineString) scan.next.in_multiline_string = true;
    }
    scan.next.continued =
        line_comment_ == nullptr && comment_depth_ == 0 && begin_ != end_ && end_[-1] == '\\';
    return scan;
  }

 private:
  bool NextIs(const char* p, char c) const { return p + 1 < end_ && p[1] == c; }

  // After the last byte that is neither space nor comment: before a //
  // comment, before a comment the line ends in, or before one that runs to
  // its end.
  std::size_t CodeEnd() const {
    const char* end = line_comment_ ? line_comment_ : end_;
    if (comment_depth_ != 0) end = comment_opened_;
    while (end > begin_ && IsSpace(end[-1])) --end;
    if (comment_depth_ == 0 && end == comment_closed_) {
      end = comment_opened_;
      while (end > begin_ && IsSpace(end[-1])) --end;
    }
    return static_cast<std::size_t>(end - begin_);
  }

  // Returns false when too deep to follow: the rest of the line then counts
  // as string.
  bool Push(Frame frame) {
    if (depth_ == kMaxNesting) {
      p_ = end_;
      return false;
    }
    frames_[depth_] = frame;
    expression_brackets_[depth_] = 0;
    ++depth_;
    return true;
  }

  // Up to the next of the bytes `stops` names (at most three), sixteen bytes
  // at a time where the line, or the rest of its file, has them.
  const char* SkipTo(const StopTable& table, std::string_view stops, const char* p) const {
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(stops[0]);
    const __m128i second = _mm_set1_epi8(stops[1]);
    const __m128i third = _mm_set1_epi8(stops[stops.size() - 1]);
    while (p < end_ && readable_end_ - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i found =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)),
                       _mm_cmpeq_epi8(bytes, third));
      const unsigned in_line = end_ - p >= 16 ? 0xFFFFu : (1u << (end_ - p)) - 1;
      const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(found)) & in_line;
      if (stop != 0) return p + std::countr_zero(stop);
      p = end_ - p >= 16 ? p + 16 : end_;
    }
#else
    static_cast<void>(stops);
#endif
    return Skip(table, p, end_);
  }

  bool InComment() {
    const char* p = p_;
    for (;;) {
      p = SkipTo(kCommentStops, "/*", p);
      if (p == end_) break;
      if (*p == '*' && NextIs(p, '/')) {
        p += 2;
        if (--comment_depth_ == 0) {
          comment_closed_ = p_ = p;
          return true;
        }
      } else if (*p == '/' && NextIs(p, '*')) {
        p += 2;
        ++comment_depth_;
      } else {
        ++p;
      }
    }
    p_ = p;
    return false;
  }

  bool InString() {
    const bool plain = frames_[depth_ - 1] == Frame::kString;
    const char* p = p_;
    for (;;) {
      p = SkipTo(kStringStops, "\"\\[", p);
      if (p == end_) break;
      if (*p == '\\') {
        p = p + 1 < end_ ? p + 2 : end_;  // the escaped byte, whatever it is
      } else if (*p == '[') {
        p_ = p + 1;
        return Push(Frame::kExpression);
      } else if (plain || NextIs(p, '}')) {
        p_ = p + (plain ? 1 : 2);
        --depth_;
        return true;
      } else {
        ++p;
      }
    }
    p_ = p;
    return false;
  }

  bool InCode(LineScan& scan) {
    const bool top = depth_ == 0;
    const char* p = p_;
    for (;; ++p) {
      if (top) {
        p = SkipCounting(p);
      } else {
        p = Skip(kCodeStops, p, end_);
      }
      if (p == end_) break;
      switch (*p) {
        case '(':
          continue;  // only in an expression, where it counts for nothing
        case '[':
          ++expression_brackets_[depth_ - 1];
          continue;
        case ')':
          continue;
        case ']':
          if (expression_brackets_[depth_ - 1] != 0) {
            --expression_brackets_[depth_ - 1];
            continue;
          }
          p_ = p + 1;
          --depth_;  // back in the string around the expression
          return true;
        case '/':
          if (NextIs(p, '/')) {
            line_comment_ = p;
            break;
          }
          if (NextIs(p, '*')) {
            comment_opened_ = p;
            ++comment_depth_;
            p_ = p + 2;
            return true;
          }
          continue;
        case '"':
          p_ = p + 1;
          return Push(Frame::kString);
        case '\'':
          // A 'file.dmi' resource: to its closing quote, escapes skipped.
          for (++p; p < end_ && *p != '\''; p += *p == '\\' ? 2 : 1) {
          }
          if (p >= end_) p = end_ - 1;
          continue;
        case '{':
          if (NextIs(p, '"')) {
            p_ = p + 2;
            return Push(Frame::kMultilineString);
          }
          if (top && scan.brace_opens++ == 0)
            scan.first_brace = static_cast<std::size_t>(p - begin_);
          continue;
        default:  // '}'
          if (top) ++scan.brace_closes;
          continue;
      }
      break;  // a // comment: the rest of the line
    }
    p_ = end_;
    return false;
  }

  // Outside strings, where brackets and parentheses are most of the bytes
  // to stop at: counts them on the way, without a branch, up to the next
  // byte of another kind to stop at. Closers beyond the openers of the run
  // and of the lines before close nothing.
  const char* SkipCounting(const char* p) {
    std::int64_t depth = brackets_;
#if defined(__SSE2__)
    // Sixteen bytes at a time, where the line has them.
    const __m128i slash = _mm_set1_epi8('/'), quote = _mm_set1_epi8('"'),
                  apostrophe = _mm_set1_epi8('\''), open_brace = _mm_set1_epi8('{'),
                  close_brace = _mm_set1_epi8('}'), open_paren = _mm_set1_epi8('('),
                  close_paren = _mm_set1_epi8(')'), open_bracket = _mm_set1_epi8('['),
                  close_bracket = _mm_set1_epi8(']');
    while (p < end_ && readable_end_ - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Bytes after the line's end, read with it, count for nothing.
      const unsigned in_line = end_ - p >= 16 ? 0xFFFFu : (1u << (end_ - p)) - 1;
      const __m128i stops = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, slash), _mm_cmpeq_epi8(bytes, quote)),
          _mm_or_si128(
              _mm_cmpeq_epi8(bytes, apostrophe),
              _mm_or_si128(_mm_cmpeq_epi8(bytes, open_brace), _mm_cmpeq_epi8(bytes, close_brace))));
      const auto opens = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, open_paren), _mm_cmpeq_epi8(bytes, open_bracket))));
      const auto closes = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, close_paren), _mm_cmpeq_epi8(bytes, close_bracket))));
      const unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(stops)) & in_line;
      const unsigned before = stop == 0 ? in_line : (1u << std::countr_zero(stop)) - 1;
      depth += CountBits(opens & before) - CountBits(closes & before);
      if (stop != 0) {
        p += std::countr_zero(stop);
        brackets_ = depth < 0 ? 0 : static_cast<std::uint32_t>(depth);
        return p;
      }
      p = end_ - p >= 16 ? p + 16 : end_;
    }
#endif
    for (; p < end_; ++p) {
      const std::int8_t step = kCodeSteps[static_cast<unsigned char>(*p)];
      if (step == kStop) break;
      depth += step;
    }
    brackets_ = depth < 0 ? 0 : static_cast<std::uint32_t>(depth);
    return p;
  }

  const char* const begin_;
  const char* const end_;
  const char* const readable_end_;
  const char* p_;
  std::uint32_t comment_depth_;
  std::uint32_t brackets_;
  // Where the line's // comment starts, and where its outermost /* */
  // comment last opened (the line's start if it began in one) and closed.
  const char* line_comment_ = nullptr;
  const char* comment_opened_ = begin_;
  const char* comment_closed_ = nullptr;
  // Only the first depth_ of each are set.
  std::array<Frame, kMaxNesting> frames_;
  std::array<std::uint32_t, kMaxNesting> expression_brackets_;
  std::size_t depth_ = 0;
};

}  // namespace

LineScan ScanLine(std::string_view line, const LexState& at_start, const char* readable_end) {
  LineScan scan = Scanner(line, at_start, readable_end).Run();
  scan.starts_inside = at_start.Inside();
  return scan;
}

}  // namespace velkaro::dm
