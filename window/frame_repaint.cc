#include "window/frame_repaint.h"

#include <QWidget>

namespace velkaro {
namespace {

// A step is short enough that reading the clock at every one would be felt
// (bench/NOTES.md has the figures), so it is read only every few steps.
constexpr std::size_t kStepsPerClockRead = 16;

}  // namespace

FrameRepaint::FrameRepaint(QWidget& window, std::function<void()> before_paint,
                           Clock::duration interval)
    : window_(window),
      before_paint_(std::move(before_paint)),
      interval_(interval),
      last_paint_(Clock::now()) {}

void FrameRepaint::Step() {
  if (!soon_ && ++steps_since_clock_ < kStepsPerClockRead) return;
  steps_since_clock_ = 0;
  if (soon_ || Clock::now() - last_paint_ >= interval_) Repaint();
}

void FrameRepaint::Repaint() {
  soon_ = false;
  before_paint_();
  window_.repaint();
  last_paint_ = Clock::now();
}

}  // namespace velkaro
