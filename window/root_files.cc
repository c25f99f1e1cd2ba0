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

std::vector<std::string> DroppedFiles(const QMimeData& data) {
  std::vector<std::string> names;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    // UTF-8, as the walk reads path texts: the local 8-bit encoding would be
    // the ANSI code page on Windows, which cannot spell every name. In the
    // system's separators, as its file manager shows the name.
    names.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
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
