// What Go to does without its box: reading what was typed, a line of the
// view or a line of a file as the origins and the compiler name it, and
// finding where the origins show that line of that file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "window/code_view/line_origin_table.h"

namespace velkaro {

struct GoToRequest {
  // Empty for a line of the view.
  std::string path;
  // Counted from 1.
  std::size_t line;
  bool operator==(const GoToRequest&) const = default;
};

// "N", a view line, or "PATH:N", a line of a file, as Copy origin gives it or
// as the compiler prints it: anything after a further colon is ignored
// ("code\foo.dm:12:error: x"), and the colon of a drive letter ("C:\...") is
// the path's. Spaces around the parts do not count. Nothing for a text that
// names no line, or line 0.
std::optional<GoToRequest> ParseGoTo(std::string_view text);

// The view line (from 0) at which the origins show line `line` (from 1) of a
// file whose full path is `path` or ends with it, by whole components, letter
// case (ASCII) ignored, backslashes taken as slashes and "." and ".." read by
// name on both sides: the first at or after
// view line `from`, else the first before it. `view_lines` is the view's
// line count, where the last stretch ends.
std::optional<std::size_t> FindShownLine(const LineOriginTable& origins, std::size_t view_lines,
                                         std::string_view path, std::size_t line, std::size_t from);

}  // namespace velkaro
