#include "window/code_view/view_tool_box.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <vector>

namespace velkaro {
namespace {

// From the view's corners, inside it.
constexpr int kMargin = 24;
// From the view's edges, outside it.
constexpr int kGap = 8;

qint64 Area(const QRect& rect) { return rect.isEmpty() ? 0 : qint64{rect.width()} * rect.height(); }

}  // namespace

QPoint LeastCoveringPlace(QSize frame, const QRect& view, const QRect& screen,
                          std::span<const QRect> others) {
  const int width = frame.width();
  const int height = frame.height();
  const int right_inside = view.right() + 1 - kMargin - width;
  const QPoint candidates[] = {
      {right_inside, view.top() + kMargin},
      {view.right() + 1 + kGap, view.top()},
      {right_inside, view.bottom() + 1 - kMargin - height},
      {view.left() - kGap - width, view.top()},
      {view.right() + 1 - width, view.top() - kGap - height},
      {view.right() + 1 - width, view.bottom() + 1 + kGap},
  };
  QPoint best;
  qint64 least = -1;
  for (const QPoint& candidate : candidates) {
    // On the screen, as near the place as it allows.
    const QPoint place(std::clamp(candidate.x(), screen.left(),
                                  std::max(screen.left(), screen.right() + 1 - width)),
                       std::clamp(candidate.y(), screen.top(),
                                  std::max(screen.top(), screen.bottom() + 1 - height)));
    const QRect box(place, frame);
    qint64 covered = Area(box & view);
    for (const QRect& other : others) covered += Area(box & other);
    if (least < 0 || covered < least) {
      least = covered;
      best = place;
    }
  }
  return best;
}

void OpenOverView(QDialog& box, const QWidget& view, QLineEdit& field) {
  if (!box.isVisible()) {
    box.adjustSize();
    std::vector<QRect> others;
    for (const QWidget* other : view.window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other != &box && other->isWindow() && other->isVisible()) {
        others.push_back(other->frameGeometry());
      }
    }
    const QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
    const QScreen* screen = view.screen();
    box.move(LeastCoveringPlace(box.frameGeometry().size(), area,
                                screen ? screen->availableGeometry() : area, others));
    box.show();
  }
  box.raise();
  box.activateWindow();
  field.setFocus(Qt::ShortcutFocusReason);
  field.selectAll();
}

void UseWindowFont(QWidget& box) {
  box.setAttribute(Qt::WA_WindowPropagation);
  // Set anew, for the attribute to be seen: the box has its parent already.
  box.setFont(QFont());
}

void ReturnFocusToViewOnClose(QDialog& box, QWidget& view) {
  QObject::connect(&box, &QDialog::finished, &view, [&view] {
    view.activateWindow();
    view.setFocus(Qt::OtherFocusReason);
  });
}

void ShowListWindow(QWidget& window, QAbstractItemView& list) {
  window.show();
  window.raise();
  window.activateWindow();
  list.setFocus(Qt::OtherFocusReason);
  list.setCurrentIndex(list.model()->index(0, 0));
}

}  // namespace velkaro
