#include <windows.h>

#include <QProcess>
#include <QStringList>

#include "expansion/windows_text.h"
#include "window/code_view/detached_start.h"

namespace velkaro {

std::optional<std::string> StartDetached(const std::vector<std::string>& command) {
  QProcess process;
  process.setProgram(QString::fromStdString(command.front()));
  QStringList arguments;
  for (auto word = command.begin() + 1; word != command.end(); ++word) {
    arguments << QString::fromStdString(*word);
  }
  process.setArguments(arguments);
  if (process.startDetached()) return std::nullopt;
  // Qt names no reason of its own; the failed creation's is still the last error.
  return SystemMessage(::GetLastError());
}

}  // namespace velkaro
