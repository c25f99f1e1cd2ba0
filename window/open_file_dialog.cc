#include "window/open_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>

namespace velkaro {
namespace {

// Qt's file dialog reads its history, last folder and view from the user's
// settings and writes them back when it goes; the tool keeps nothing. Where
// those settings are files, they are pointed below a file, where no folder
// can ever be made: they read as empty and are never written.
void KeepNoDialogSettings() {
  [[maybe_unused]] static const bool kept = [] {
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    return true;
  }();
}

}  // namespace

OpenFileDialog::OpenFileDialog(QWidget* parent) : QObject(parent), parent_(parent) {
  KeepNoDialogSettings();
}

bool OpenFileDialog::Execute() {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  if (!file_name_.isEmpty()) dialog.selectFile(file_name_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // Qt names files with slashes; the box shows the system's separators.
  file_name_ = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  return true;
}

}  // namespace velkaro
