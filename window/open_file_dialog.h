// The open-file dialog: every file shown, the platform's own title,
// resizable, starting at the last confirmed file name. A typed name need not
// exist. The process's current directory is left as it is.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace velkaro {

// The dialog itself exists only while it runs: a file dialog watches the
// file system from threads of its own.
class OpenFileDialog : public QObject {
 public:
  // The dialog comes up over the parent, which owns this object.
  explicit OpenFileDialog(QWidget* parent);

  // Runs the dialog; true when the user confirmed a file.
  bool Execute();
  // The full name of the last confirmed file.
  const QString& FileName() const { return file_name_; }

 private:
  QWidget* parent_;
  QString file_name_;
};

}  // namespace velkaro
