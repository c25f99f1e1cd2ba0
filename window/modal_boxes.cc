#include "window/modal_boxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace velkaro {
namespace {

// The frame a window manager will put around a new top-level window: the one
// it put around a window already shown, or none where no window has one.
QMargins ExpectedFrame(const QWidget& box) {
  if (const QWindow* own = box.windowHandle(); own && !own->frameMargins().isNull())
    return own->frameMargins();
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && !window->frameMargins().isNull()) return window->frameMargins();
  }
  return {};
}

// A message box whose frame is centred on the screen. The dialog's own
// placement runs before it knows any frame and then assumes a made-up one,
// which leaves the box well above the centre.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    // Lays the box out at its final size, and places it.
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    const QMargins frame = ExpectedFrame(*this);
    const QSize outer = size().grownBy(frame);
    const QPoint centre = screen()->geometry().center();
    const QPoint frame_corner(centre.x() - (outer.width() - 1) / 2,
                              centre.y() - (outer.height() - 1) / 2);
    // Placed by its client area: where the frame is not known yet, moving
    // the frame's corner would place the client area there instead.
    setGeometry({frame_corner + QPoint(frame.left(), frame.top()), size()});
  }
};

void ShowModalBox(QMessageBox::Icon icon, const QString& title, std::string_view text) {
  // Without a parent the dialog is modal for the whole application.
  CentredMessageBox box(icon, title,
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // A file name is never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}

}  // namespace

void DialogMessageBox::Show(std::string_view text) {
  ShowModalBox(QMessageBox::NoIcon, title_, text);
}

void ErrorDialog::Report(std::string_view text) {
  ShowModalBox(QMessageBox::Critical, title_, text);
}

}  // namespace velkaro
