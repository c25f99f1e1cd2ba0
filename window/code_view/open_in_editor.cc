#include "window/code_view/open_in_editor.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "window/code_view/detached_start.h"
#include "window/code_view/text_encoding.h"

namespace velkaro {
namespace {

#ifdef _WIN32
// The walk's paths are UTF-8 there.
QUrl LocalFileUrl(std::string_view path) {
  return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}
#else
// The name's own bytes, percent-encoded: decoding them as text would
// replace a name's bytes that are not UTF-8.
QUrl LocalFileUrl(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}
#endif

}  // namespace

std::optional<std::vector<std::string>> EditorCommand(const QString& visual, const QString& editor,
                                                      std::string_view path, std::size_t line) {
  for (const QString& named : {visual, editor}) {
    const QStringList words = QProcess::splitCommand(named);
    if (words.isEmpty()) continue;
    std::vector<std::string> command;
    for (const QString& word : words) command.push_back(word.toStdString());
    command.push_back('+' + std::to_string(line));
    command.emplace_back(path);
    return command;
  }
  return std::nullopt;
}

std::optional<std::string> OpenInEditor(std::string_view path, std::size_t line) {
  const std::optional<std::vector<std::string>> command =
      EditorCommand(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"), path, line);
  if (!command) {
    if (QDesktopServices::openUrl(LocalFileUrl(path))) return std::nullopt;
    // The system says nothing of why.
    return "Cannot open file \"" + DecodeShown(path).toStdString() +
           "\" in the system's default application. Set VISUAL or EDITOR to name an editor.";
  }
  const std::optional<std::string> reason = StartDetached(*command);
  if (!reason) return std::nullopt;
  return "Cannot start editor \"" + command->front() + "\". " + *reason;
}

}  // namespace velkaro
