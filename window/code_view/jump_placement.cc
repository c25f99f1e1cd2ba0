/*
 * Picks the row a jump scrolls its target to: NearestFree scans a range of rows, skipping those
 * Hidden reports covered, first the middle third and then the whole view.
 */
#include "window/code_view/jump_placement.h"

#include <algorithm>
#include <cstdlib>

namespace velkaro {
namespace {

bool Hidden(int row, std::span<const RowRange> covered) {
  return std::any_of(covered.begin(), covered.end(), [row](const RowRange& range) {
    return row >= range.begin && row < range.end;
  });
}

// The free row of [begin, end) nearest the centre.
std::optional<int> NearestFree(int begin, int end, int centre, std::span<const RowRange> covered) {
  std::optional<int> best;
  for (int row = begin; row < end; ++row) {
    if (Hidden(row, covered)) continue;
    // The strict less-than keeps the earlier row on a tie: with centre 15, row 14 wins over row
    // 16.
    if (!best || std::abs(row - centre) < std::abs(*best - centre)) best = row;
  }
  return best;
}

}  // namespace

std::optional<int> JumpRow(int row, int rows, std::span<const RowRange> covered) {
  // For 30 rows: slop 10, the middle third is rows 10 to 19, and the centre is 15.
  const int slop = rows / 3;
  const int begin = slop;
  const int end = rows - slop;
  if (row >= begin && row < end && !Hidden(row, covered)) return std::nullopt;
  const int centre = rows / 2;
  if (const auto free = NearestFree(begin, end, centre, covered)) return free;
  if (const auto free = NearestFree(0, rows, centre, covered)) return free;
  return centre;
}

}  // namespace velkaro
