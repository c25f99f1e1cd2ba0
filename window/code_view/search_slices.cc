#include "window/code_view/search_slices.h"

#include <utility>

namespace velkaro {

SearchSlices::SearchSlices(std::function<bool(Position)> between)
    : between_(std::move(between)), deadline_(Clock::now() + kSliceTime) {}

bool SearchSlices::Next(Position reached) {
  if (stopped_) return false;
  if (between_ && !between_(reached)) {
    stopped_ = true;
    return false;
  }
  if (between_) deadline_ = Clock::now() + kSliceTime;
  return true;
}

}  // namespace velkaro
