#include "window/program_icon.h"

namespace velkaro {

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/velkaro.svg")); }

}  // namespace velkaro
