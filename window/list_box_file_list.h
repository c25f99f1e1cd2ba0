// The file list as a list box: unsorted, single selection, no horizontal
// scrolling (long names are cut off at the right edge).
#pragma once

#include <QListWidget>

#include "expansion/walk_targets.h"

namespace velkaro {

// Each entry keeps its exact bytes beside the text shown, so a later run
// walks the very names that were appended even where they do not decode.
class ListBoxFileList : public QListWidget, public FileList {
 public:
  explicit ListBoxFileList(QWidget* parent);

  void Append(std::string_view entry) override;
  std::size_t Count() const override;
  std::string At(std::size_t index) const override;

  // Lays out entries appended since the last layout, which the list box
  // otherwise leaves for the event loop.
  void LayOutNow() { executeDelayedItemsLayout(); }
};

}  // namespace velkaro
