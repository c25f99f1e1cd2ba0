#include "window/anchoring.h"

#include <QWidget>
#include <algorithm>

namespace velkaro {
namespace {

struct Span {
  int start;
  int extent;
};

Span Anchor(Span designed, bool near, bool far, int growth) {
  if (!far) return designed;
  if (!near) return {designed.start + growth, designed.extent};
  return {designed.start, std::max(0, designed.extent + growth)};
}

}  // namespace

QRect AnchoredGeometry(const QRect& designed, Anchors anchors, QSize growth) {
  const Span x =
      Anchor({designed.x(), designed.width()}, anchors.left, anchors.right, growth.width());
  const Span y =
      Anchor({designed.y(), designed.height()}, anchors.top, anchors.bottom, growth.height());
  return {x.start, y.start, x.extent, y.extent};
}

void Anchoring::Add(QWidget& control, Anchors anchors) {
  entries_.push_back({&control, control.geometry(), anchors});
}

void Anchoring::Apply(QSize client) const {
  const QSize growth = client - designed_client_;
  for (const Entry& entry : entries_) {
    entry.control->setGeometry(AnchoredGeometry(entry.designed, entry.anchors, growth));
  }
}

}  // namespace velkaro
