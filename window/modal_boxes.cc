#include "window/modal_boxes.h"

#include <QMessageBox>

namespace velkaro {
namespace {

void ShowModalBox(QMessageBox::Icon icon, const QString& title, std::string_view text) {
  // Without a parent the dialog centres itself on the screen and is modal
  // for the whole application.
  QMessageBox box(icon, title, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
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
