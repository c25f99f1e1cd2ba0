#include "window/small_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace velkaro {

void SmallButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  QRect face = rect();
  // A pressed button's caption moves with its face, as the style moves it.
  if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
    face.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  }
  painter.drawItemText(face, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                       option.state & QStyle::State_Enabled, caption, QPalette::ButtonText);
}

}  // namespace velkaro
