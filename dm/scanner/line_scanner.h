// DM's lexical state from one line to the next: whether a line begins inside
// a /* */ comment (which nests), a {" "} string, open parentheses or brackets,
// or a line continued by a trailing backslash. Anything that reads DM line by
// line (the object tree, the preprocessor's directives) needs to know this
// before it may take a line's text as code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velkaro::dm {

// The state at a line's start. The default is a file's first line.
struct LexState {
  // Nesting depth of /* */ comments; 0 outside any.
  std::uint32_t comment_depth = 0;
  // Inside a {" "} string.
  bool in_multiline_string = false;
  // Open ( and [ around the line, outside strings and comments.
  std::uint32_t bracket_depth = 0;
  // The line before ended in a backslash that continues it.
  bool continued = false;

  // The line does not begin a statement of its own.
  bool Inside() const {
    return comment_depth != 0 || in_multiline_string || bracket_depth != 0 || continued;
  }
  bool operator==(const LexState&) const = default;
};

// What one line holds, as far as reading its structure needs.
struct LineScan {
  // The state at the next line's start.
  LexState next;
  // The line began inside a comment, a string, brackets or a continuation.
  bool starts_inside = false;
  // Bytes of leading spaces and tabs.
  std::size_t indent = 0;
  // Where the line's code ends: after its last byte that is neither
  // whitespace nor part of a comment. Equal to indent (or less) when the line
  // holds no code at all.
  std::size_t code_end = 0;
  // Braces of the code, outside strings and comments ({" "} is a string, not
  // a brace): how many open and close, and where the first opens, or npos.
  std::uint32_t brace_opens = 0;
  std::uint32_t brace_closes = 0;
  std::size_t first_brace = std::string_view::npos;
};

// Scans one line (without its line end) that starts in state `at_start`.
// Linear in the line's length; allocates nothing. Where the memory after the
// line may be read (the rest of the file's text it is cut from), up to
// `readable_end`, it is read in blocks with the line; nothing after the
// line's end counts.
LineScan ScanLine(std::string_view line, const LexState& at_start,
                  const char* readable_end = nullptr);

}  // namespace velkaro::dm
