#include "window/open_file_dialog.h"

#include <QFileDialog>

namespace velkaro {

OpenFileDialog::OpenFileDialog(QWidget* parent) : QObject(parent), parent_(parent) {}

bool OpenFileDialog::Execute() {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  if (!file_name_.isEmpty()) dialog.selectFile(file_name_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  file_name_ = dialog.selectedFiles().constFirst();
  return true;
}

}  // namespace velkaro
