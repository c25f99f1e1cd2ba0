// Where a jump shows its target line: in the middle third of the view's rows,
// as a caret policy with a slop of a third each side keeps it, and on a row
// that none of the tool boxes over the view hides.
#pragma once

#include <optional>
#include <span>

namespace velkaro {

// Rows [begin, end) of the view, counted from its top row 0.
struct RowRange {
  int begin;
  int end;
};

// The row the target line is to be scrolled to, for a view of `rows` rows
// where it is now on row `row` (off the view where outside [0, rows)) and
// boxes hide the `covered` rows; nothing when it is already in the middle
// third and not hidden. Of the rows the middle third leaves free, the one
// nearest the centre; with none, the free row nearest the centre; with no row
// free at all, the centre.
std::optional<int> JumpRow(int row, int rows, std::span<const RowRange> covered);

}  // namespace velkaro
