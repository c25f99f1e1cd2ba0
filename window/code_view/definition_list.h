// F12's list: every definition of the name under the caret, one row each,
// `path:line:DMPATH`, in a tool window over the main window like Find All's.
// It adds nothing to the main window's layout.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;

namespace velkaro {

class ScintillaCodeView;

// Opens on the view's DefinitionAsked. When the caret's line belongs to a
// type whose chain has a proc of that name, the chain comes first, the one
// that runs in bold; a proc defined more than once on one type is marked and
// named below the list. Enter or a double-click on a row shows its line in
// the view; Ctrl+A selects every row, Ctrl+C copies the selected rows, each a
// line ended by a line feed. Once the tree's answers end or a new run reads
// another tree, the rows are dropped. Esc closes it. The view must outlive it.
class DefinitionList : public QDialog {
  Q_OBJECT

 public:
  DefinitionList(ScintillaCodeView& view, QWidget& window);

  // Lists the definitions of the word under the caret and takes the focus;
  // nothing when the caret is on no word.
  void ShowForCaret();

 private:
  void DropIfStale();
  void Jump(int row);
  void CopySelectedRows();

  ScintillaCodeView& view_;
  QListWidget* list_;
  QLabel* note_;
  // Each row's view line.
  std::vector<std::size_t> lines_;
  std::uint64_t listed_at_run_ = 0;
};

}  // namespace velkaro
