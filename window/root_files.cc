#include "window/root_files.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "expansion/file_system.h"

namespace velkaro {

void AppendRootFiles(FileList& list, const std::vector<std::string>& names) {
  const std::unique_ptr<FileSystem> fs = NativeFileSystem();
  for (const std::string& name : names) list.Append(fs->FullPath(name));
}

namespace {

#ifdef _WIN32
// UTF-8, as the walk reads path texts there: the ANSI code page cannot spell
// every name. In the system's separators, as its file manager shows the name.
std::string LocalName(const QUrl& url) {
  return QDir::toNativeSeparators(url.toLocalFile()).toStdString();
}
#else
// The name's own bytes, as the command line hands them over: the address
// holds them percent-encoded, and decoding them as text would replace a
// name's bytes that are not UTF-8.
std::string LocalName(const QUrl& url) {
  QByteArray name = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!url.host().isEmpty()) name.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
  return name.toStdString();
}
#endif

}  // namespace

std::vector<std::string> DroppedFiles(const QMimeData& data) {
  std::vector<std::string> names;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    names.push_back(LocalName(url));
  }
  return names;
}

bool PassFileDrags::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::DragEnter) return false;
  auto& drag = static_cast<QDragEnterEvent&>(*event);
  if (DroppedFiles(*drag.mimeData()).empty()) return false;
  // Ignored and handled: the application offers it to the parent next.
  drag.ignore();
  return true;
}

}  // namespace velkaro
