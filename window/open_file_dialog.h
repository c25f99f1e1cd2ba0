// The open-file dialog: every file shown, the platform's own title,
// resizable, starting at the last confirmed file name. A typed name need not
// exist. The process's current directory is left as it is.
#pragma once

#include <QFileDialog>
#include <QString>

namespace velkaro {

class OpenFileDialog : public QFileDialog {
 public:
  explicit OpenFileDialog(QWidget* parent);

  // Runs the dialog; true when the user confirmed a file.
  bool Execute();
  // The full name of the last confirmed file.
  const QString& FileName() const { return file_name_; }

 private:
  QString file_name_;
};

}  // namespace velkaro
