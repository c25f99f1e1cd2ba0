// The find box's Find All: every match of a search, one row each, as
// grep -Hn prints them (`path:line:text`), in a tool window over the main
// window. It adds nothing to the main window's layout.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "window/code_view/text_match.h"

class QLabel;
class QListView;

namespace velkaro {

class ScintillaCodeView;

// The matches' byte positions in the view's text, and nothing else: a row's
// text is made when it is shown, from the origin of the match's line
// ("path:line", or the view's line number once the origins are gone) and the
// line as the view shows it. The view must outlive the model.
class FindAllModel : public QAbstractListModel {
  Q_OBJECT

 public:
  FindAllModel(const ScintillaCodeView& view, QObject* parent);

  // Matches just found in the view's text.
  void SetMatches(std::vector<TextMatch> matches);
  void Clear();
  // True while there are matches and the text has changed since they were
  // found: they may no longer lie where they name.
  bool Stale() const;
  const TextMatch& Match(int row) const { return matches_[static_cast<std::size_t>(row)]; }
  // "place:text", the text cut after `most_characters` where given.
  QString RowText(int row, std::optional<qsizetype> most_characters) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const ScintillaCodeView& view_;
  std::vector<TextMatch> matches_;
  std::uint64_t found_at_changes_ = 0;
};

// The list takes the keyboard when shown: Enter or a double-click on a row
// selects its match in the view and gives the view the focus; Ctrl+A selects
// every row, Ctrl+C copies the selected rows, each a line ended by a line
// feed. Once the text changes, the rows are dropped: Find All again lists
// the new text's matches. Esc closes it. The view must outlive it.
class FindAllList : public QDialog {
  Q_OBJECT

 public:
  FindAllList(ScintillaCodeView& view, QWidget& window);

  // Lists matches just found in the view's text and takes the focus.
  void Show(std::vector<TextMatch> matches);
  void Clear();

 private:
  void DropIfStale();
  void Jump(int row);
  void CopySelectedRows();

  ScintillaCodeView& view_;
  FindAllModel* model_;
  QListView* list_;
  QLabel* note_;
};

}  // namespace velkaro
