#include "dm/scanner/line_scanner.h"

#include <algorithm>
#include <array>

namespace velkaro::dm {

namespace {

// Byte classes, so that runs of ordinary bytes are skipped one table look-up
// each, with no branch per kind of byte.
enum ByteClass : std::uint8_t { kPlain, kSpace, kSpecial };

using ClassTable = std::array<std::uint8_t, 256>;

constexpr ClassTable MakeTable(std::string_view special, bool spaces) {
  ClassTable table{};
  for (const char c : special) table[static_cast<unsigned char>(c)] = kSpecial;
  if (spaces) table[' '] = table['\t'] = kSpace;
  return table;
}

constexpr ClassTable kCodeBytes = MakeTable("/\"{}'()[]", true);
constexpr ClassTable kStringBytes = MakeTable("\"\\[", false);
constexpr ClassTable kCommentBytes = MakeTable("/*", false);

// Strings nest in a line through their [ ] expressions, which may hold
// strings of their own. Deeper nesting than this is taken as string to the
// end of the line: no real code comes near it.
constexpr std::size_t kMaxNesting = 64;

enum class Frame : std::uint8_t { kString, kMultilineString, kExpression };

class Scanner {
 public:
  Scanner(std::string_view line, const LexState& at_start)
      : line_(line), comment_depth_(at_start.comment_depth), brackets_(at_start.bracket_depth) {
    if (at_start.in_multiline_string) Push(Frame::kMultilineString);
  }

  LineScan Run() {
    LineScan scan;
    while (scan.indent < line_.size() && (line_[scan.indent] == ' ' || line_[scan.indent] == '\t'))
      ++scan.indent;
    bool line_comment = false;
    while (i_ < line_.size() && !line_comment) {
      if (comment_depth_ != 0) {
        InComment();
      } else if (depth_ != 0 && frames_[depth_ - 1] != Frame::kExpression) {
        InString();
      } else {
        line_comment = InCode(scan);
      }
    }
    scan.code_end = code_end_;
    scan.next.comment_depth = comment_depth_;
    scan.next.bracket_depth = brackets_;
    for (std::size_t f = 0; f < depth_; ++f) {
      if (frames_[f] == Frame::kMultilineString) scan.next.in_multiline_string = true;
    }
    scan.next.continued =
        !line_comment && comment_depth_ == 0 && !line_.empty() && line_.back() == '\\';
    return scan;
  }

 private:
  char At(std::size_t i) const { return i < line_.size() ? line_[i] : '\0'; }

  void Skip(const ClassTable& table, ByteClass what) {
    while (i_ < line_.size() && table[static_cast<unsigned char>(line_[i_])] == what) ++i_;
  }

  void Push(Frame frame) {
    if (depth_ == kMaxNesting) {
      // Too deep to follow: the rest of the line counts as string.
      i_ = code_end_ = line_.size();
      return;
    }
    frames_[depth_] = frame;
    expression_brackets_[depth_] = 0;
    ++depth_;
  }

  void InComment() {
    Skip(kCommentBytes, kPlain);
    if (i_ == line_.size()) return;
    const char c = line_[i_];
    const char next = At(i_ + 1);
    if (c == '*' && next == '/') {
      --comment_depth_;
      i_ += 2;
    } else if (c == '/' && next == '*') {
      ++comment_depth_;
      i_ += 2;
    } else {
      ++i_;
    }
  }

  void InString() {
    Skip(kStringBytes, kPlain);
    if (i_ < line_.size()) {
      const char c = line_[i_];
      if (c == '\\') {
        i_ += 2;  // the escaped byte, whatever it is
      } else if (c == '[') {
        ++i_;
        Push(Frame::kExpression);
      } else if (frames_[depth_ - 1] == Frame::kString) {
        ++i_;
        --depth_;
      } else if (At(i_ + 1) == '}') {
        i_ += 2;
        --depth_;
      } else {
        ++i_;
      }
    }
    code_end_ = std::min(i_, line_.size());
  }

  // Returns whether the rest of the line is a // comment.
  bool InCode(LineScan& scan) {
    const std::size_t run = i_;
    Skip(kCodeBytes, kPlain);
    if (i_ != run) code_end_ = i_;
    if (i_ == line_.size()) return false;
    const char c = line_[i_];
    if (kCodeBytes[static_cast<unsigned char>(c)] == kSpace) {
      ++i_;
      return false;
    }
    const char next = At(i_ + 1);
    const bool top = depth_ == 0;
    ++i_;
    switch (c) {
      case '/':
        if (next == '/') return true;
        if (next == '*') {
          ++comment_depth_;
          ++i_;
          return false;  // the comment is no code
        }
        break;
      case '"':
        Push(Frame::kString);
        break;
      case '\'':
        SkipResource();
        break;
      case '{':
        if (next == '"') {
          ++i_;
          Push(Frame::kMultilineString);
        } else if (top) {
          if (scan.brace_opens++ == 0) scan.first_brace = i_ - 1;
        }
        break;
      case '}':
        if (top) ++scan.brace_closes;
        break;
      case '(':
      case '[':
        if (top) {
          ++brackets_;
        } else if (c == '[') {
          ++expression_brackets_[depth_ - 1];
        }
        break;
      case ')':
        if (top && brackets_ != 0) --brackets_;
        break;
      case ']':
        if (top) {
          if (brackets_ != 0) --brackets_;
        } else if (expression_brackets_[depth_ - 1] != 0) {
          --expression_brackets_[depth_ - 1];
        } else {
          --depth_;  // back in the string around the expression
        }
        break;
      default:
        break;
    }
    code_end_ = std::max(code_end_, std::min(i_, line_.size()));
    return false;
  }

  // A 'file.dmi' resource: to its closing quote, escapes skipped.
  void SkipResource() {
    while (i_ < line_.size() && line_[i_] != '\'') i_ += line_[i_] == '\\' ? 2 : 1;
    i_ = std::min(i_ + 1, line_.size());
  }

  std::string_view line_;
  std::size_t i_ = 0;
  std::size_t code_end_ = 0;
  std::uint32_t comment_depth_;
  std::uint32_t brackets_;
  // Only the first depth_ of each are set.
  std::array<Frame, kMaxNesting> frames_;
  std::array<std::uint32_t, kMaxNesting> expression_brackets_;
  std::size_t depth_ = 0;
};

}  // namespace

LineScan ScanLine(std::string_view line, const LexState& at_start) {
  LineScan scan = Scanner(line, at_start).Run();
  scan.starts_inside = at_start.Inside();
  return scan;
}

}  // namespace velkaro::dm
