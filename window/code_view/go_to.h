// What Go to does without its box: reading what was typed, a line of the
// view or a line of a file as the origins, the compiler and the linters name
// it, and finding where the origins show that line of that file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "window/code_view/line_origin_table.h"

namespace velkaro {

struct GoToRequest {
  // Empty for a line of the view.
  std::string path;
  // Counted from 1.
  std::size_t line;
  bool operator==(const GoToRequest&) const = default;
};

// The ways `text` can be read, the longest path first (the longest few of
// them); none for a text that names no line, or line 0. A line of the view, "N", is the one reading
// of its text. A line of a file is read in each of these forms, anything after the line number's
// closing colon ignored and spaces around the parts not counted:
//   "PATH:N", as Copy origin gives it or the compiler prints it
//     ("code\foo.dm:12:error: x"), N ending the text or followed by a colon;
//     the path may hold colons of its own ("C:\...", "/a:b/x.dm:2"), so
//     each such N gives a reading;
//   "PATH, line N", as linters print it ("code/foo.dm, line 12, column 5:
//     error: x");
//   "PATH(N)".
std::vector<GoToRequest> ParseGoTo(std::string_view text);

// The view line (from 0) at which the origins show the line of a file that
// `readings` name: the first reading whose path names a file of the run is
// taken. A path names the files whose full path, as shown, is it or ends
// with it, by whole components, in any letter case (Unicode's folding),
// backslashes taken as slashes and "." and ".." read by name on both sides;
// an absolute path, perhaps from another machine, names the files that end
// with its longest trailing part that names any. The first place at or after
// view line `from`, else the first before it. `view_lines` is the view's
// line count, where the last stretch ends.
std::optional<std::size_t> FindShownLine(const LineOriginTable& origins, std::size_t view_lines,
                                         std::span<const GoToRequest> readings, std::size_t from);

}  // namespace velkaro
