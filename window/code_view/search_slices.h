// A long search's work cut into slices of bounded time, so that the window
// repaints between two and the user can stop it.
#pragma once

#include <chrono>
#include <functional>

#include "window/code_view/editor_calls.h"

namespace velkaro {

class SearchSlices {
 public:
  using Clock = std::chrono::steady_clock;
  // A slice leaves room in the window's frame for the repaint after it.
  static constexpr Clock::duration kSliceTime = std::chrono::milliseconds(20);

  // One slice without end: nothing runs between slices and the search is
  // never stopped.
  SearchSlices() = default;
  // `between` runs after each slice with the position the search has come
  // to (it repaints, and reads what the user asks); it answers false to stop
  // the search, and must do so once the text searched has changed.
  explicit SearchSlices(std::function<bool(Position reached)> between);

  Clock::time_point Deadline() const { return deadline_; }
  bool TimeUp() const { return Clock::now() >= deadline_; }
  // Ends the slice, the search come to `reached`, and starts the next;
  // false, for good, once stopped.
  bool Next(Position reached);
  bool Stopped() const { return stopped_; }

 private:
  std::function<bool(Position)> between_;
  Clock::time_point deadline_ = Clock::time_point::max();
  bool stopped_ = false;
};

}  // namespace velkaro
