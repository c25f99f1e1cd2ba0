// Where the lines of the view came from: for each stretch of lines the file
// (its full path) and the line in it at which the stretch starts, and for
// each list entry the view line at which its file's text starts. One row per
// stretch, not per line: the memory is O(files + includes).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

struct LineOrigin {
  // Lives as long as the table's contents.
  std::string_view full_path;
  // Counted from 1.
  std::size_t line;
  bool operator==(const LineOrigin&) const = default;
};

// Fed in walk order; view lines are counted from 0.
class LineOriginTable {
 public:
  void Clear();

  // The file named by list entry `entry`, found at `full_path`, starts at
  // view line `view_line` with its line 1.
  void FileBegins(std::size_t entry, std::size_t view_line, std::string_view full_path);
  // From view line `view_line` on, the lines come from the innermost begun
  // file, from its line `line` on.
  void LinesFrom(std::size_t view_line, std::size_t line);
  // The innermost begun file has ended.
  void FileEnds();

  // The origin of view line `view_line`, if a recorded stretch holds it; the
  // last stretch reaches to wherever the caller's lines end.
  std::optional<LineOrigin> Origin(std::size_t view_line) const;
  // The view line at which the text of list entry `entry` starts, if the
  // recorded run walked it.
  std::optional<std::size_t> EntryStart(std::size_t entry) const;

  // From view line `view_line` on, up to the next stretch's first view line,
  // the lines of file `file` from its line `line` on.
  struct Stretch {
    std::size_t view_line;
    std::size_t file;  // into Paths()
    std::size_t line;
  };
  // In view order.
  std::span<const Stretch> Stretches() const { return stretches_; }
  // The full path of each begun file, in the order they began.
  std::span<const std::string> Paths() const { return paths_; }

 private:
  void Add(Stretch stretch);

  std::vector<std::string> paths_;
  std::vector<Stretch> stretches_;
  // The files being walked, the innermost last.
  std::vector<std::size_t> open_;
  std::vector<std::optional<std::size_t>> entry_starts_;
};

}  // namespace velkaro
