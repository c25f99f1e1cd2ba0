// velkaro: shows the code of a Dream Maker project as one flat text.

#include <QApplication>

#include "window/application_title.h"
#include "window/huge_page_allocation.h"
#include "window/main_form.h"
#include "window/modal_boxes.h"
#include "window/program_icon.h"

int main(int argc, char** argv) {
  velkaro::InstallHugePageAllocation();
  QApplication application(argc, argv);
  QApplication::setWindowIcon(velkaro::ProgramIcon());
  const QString title = QString::fromStdString(
      velkaro::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
  velkaro::DialogMessageBox messages(title);
  velkaro::ErrorDialog errors(title);
  velkaro::TMainForm form(messages, errors);
  form.show();
  return QApplication::exec();
}
