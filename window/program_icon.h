// The program's icon: a stack of pages with an arrow into the front one.
#pragma once

#include <QIcon>

namespace velkaro {

// Drawn from the SVG built into the program, at any size asked for; on
// Windows, from PNGs drawn from it at build time.
QIcon ProgramIcon();

}  // namespace velkaro
