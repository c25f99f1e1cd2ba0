#include "window/code_view/open_in_editor.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace velkaro {

std::optional<QStringList> EditorCommand(const QString& visual, const QString& editor,
                                         const QString& path, std::size_t line) {
  for (const QString& named : {visual, editor}) {
    QStringList command = QProcess::splitCommand(named);
    if (command.isEmpty()) continue;
    command << QStringLiteral("+%1").arg(line) << path;
    return command;
  }
  return std::nullopt;
}

bool OpenInEditor(const QString& path, std::size_t line) {
  const std::optional<QStringList> command =
      EditorCommand(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"), path, line);
  if (!command) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  return QProcess::startDetached(command->front(), command->mid(1));
}

}  // namespace velkaro
