#include "window/program_icon.h"

namespace velkaro {

#ifdef _WIN32
// Windows has no SVG icon engine here: the icon is drawn at build time at
// the sizes Windows shows (window/windows_icon.cmake).
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/velkaro-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
#else
QIcon ProgramIcon() { return QIcon(QStringLiteral(":/velkaro.svg")); }
#endif

}  // namespace velkaro
