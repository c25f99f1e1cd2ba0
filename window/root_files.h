// Root files handed to the window from outside: on the command line and by
// drag and drop. Each is added as Add File adds a browsed file's name.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "expansion/walk_targets.h"

class QMimeData;

namespace velkaro {

// Appends each name to the list, made absolute against the current directory
// and otherwise as given: nothing is normalised.
void AppendRootFiles(FileList& list, const std::vector<std::string>& names);

// The full names of the local files among dropped data, in the order given,
// spelt as the command line spells them (the name's bytes; UTF-8 on Windows);
// anything that is not a local file is left out.
std::vector<std::string> DroppedFiles(const QMimeData& data);

// An event filter for the controls that take dropped text themselves (the
// code view, the file name box): a drag that brings local files passes them
// by, on to the window, so that the files are added wherever they are dropped.
class PassFileDrags : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velkaro
