#include "open_file_dialog.h"

namespace velkaro {

OpenFileDialog::OpenFileDialog(QWidget* parent) : QFileDialog(parent) {
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::AnyFile);
  setSizeGripEnabled(true);
}

bool OpenFileDialog::Execute() {
  if (!file_name_.isEmpty()) selectFile(file_name_);
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return false;
  file_name_ = selectedFiles().constFirst();
  return true;
}

}  // namespace velkaro
