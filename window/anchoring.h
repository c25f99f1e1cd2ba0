// Anchors as the form designer knows them: each anchored edge of a control
// keeps its designed distance to the same edge of the parent's client area.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace velkaro {

struct Anchors {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
};

// The control's place in a client area that has grown by `growth` (negative
// where it shrank) from the designed one. Anchored on both edges of an axis,
// the control stretches; on the far edge only, it moves; otherwise it stays.
// A stretched extent never falls below zero.
QRect AnchoredGeometry(const QRect& designed, Anchors anchors, QSize growth);

class Anchoring {
 public:
  explicit Anchoring(QSize designed_client) : designed_client_(designed_client) {}

  // Takes the control's present geometry as its designed one.
  void Add(QWidget& control, Anchors anchors);

  // Places every control for the client area's new size.
  void Apply(QSize client) const;

 private:
  struct Entry {
    QWidget* control;
    QRect designed;
    Anchors anchors;
  };

  QSize designed_client_;
  std::vector<Entry> entries_;
};

}  // namespace velkaro
