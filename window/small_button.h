// A push button too small for its style's margins: Browse's "..." at its
// designed 17 x 17.
#pragma once

#include <QPushButton>

namespace velkaro {

// The style draws the button's face, focus and pressed state; the caption is
// drawn over the whole face, centred, where a style would fit it between
// margins that leave a small button no room and so draw nothing.
class SmallButton : public QPushButton {
 public:
  SmallButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velkaro
