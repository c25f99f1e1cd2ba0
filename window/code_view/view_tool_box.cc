#include "window/code_view/view_tool_box.h"

#include <QDialog>
#include <QFont>
#include <QLineEdit>

namespace velkaro {
namespace {

// From the top right corner of the view.
constexpr int kMargin = 24;

}  // namespace

void OpenOverView(QDialog& box, const QWidget& view, QLineEdit& field) {
  if (!box.isVisible()) {
    box.adjustSize();
    const QPoint corner = view.mapToGlobal(QPoint(view.width() - kMargin, kMargin));
    box.move(corner.x() - box.frameGeometry().width(), corner.y());
    box.show();
  }
  box.raise();
  box.activateWindow();
  field.setFocus(Qt::ShortcutFocusReason);
  field.selectAll();
}

void UseWindowFont(QDialog& box) {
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

}  // namespace velkaro
