// The find box's Find All: every match of a search, one row each, as
// grep -Hn prints them (`path:line:text`), in a tool window over the main
// window. It adds nothing to the main window's layout.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <cstdint>
#include <optional>

#include "window/code_view/text_match.h"

class QLabel;

namespace velkaro {

class RowListView;
class ScintillaCodeView;

// The matches' byte positions in the view's text, and nothing else: a row's
// text is made when it is shown, from the origin of the match's line
// ("path:line", or the view's line number once the origins are gone) and the
// line as the view shows it, a long one cut around the match (an ellipsis
// where it is cut). Its MatchRole is where the match lies in the row's text.
// The view must outlive the model.
class FindAllModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The match's place in the row's text: a QPoint of its first character
  // and its length.
  static constexpr int kMatchRole = Qt::UserRole;
  // The length of the row's place, "path:line:".
  static constexpr int kPlaceRole = Qt::UserRole + 1;

  FindAllModel(const ScintillaCodeView& view, QObject* parent);

  // Matches just found in the view's text.
  void SetMatches(MatchList matches);
  void Clear();
  // True while there are matches and the text has changed since they were
  // found: they may no longer lie where they name.
  bool Stale() const;
  const TextMatch& Match(int row) const { return matches_[static_cast<std::size_t>(row)]; }
  // "place:text", the text cut around the match to about `most_characters`
  // where given; where the match lies in it, and how long the place is.
  QString RowText(int row, std::optional<qsizetype> most_characters, QPoint* match_place = nullptr,
                  int* place_size = nullptr) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const ScintillaCodeView& view_;
  MatchList matches_;
  std::uint64_t found_at_changes_ = 0;
};

// The list takes the keyboard when shown. Each row shows its match
// highlighted and its tabs as wide as the view's, scrolled to the match
// where the row is wider than the list. Enter or a double-click on a row
// selects its match in the view and gives the view the focus; Ctrl+A selects
// every row, Ctrl+C copies the selected rows, each a line ended by a line
// feed. Once the text changes, the rows are dropped: Find All again lists
// the new text's matches. Esc closes it. The view must outlive it.
class FindAllList : public QDialog {
  Q_OBJECT

 public:
  FindAllList(ScintillaCodeView& view, QWidget& window);

  // Lists matches just found in the view's text, with `note` under them
  // where given, and takes the focus.
  void Show(MatchList matches, const QString& note);
  void Clear();

 private:
  void DropIfStale();
  void Jump(int row);
  void CopySelectedRows();

  ScintillaCodeView& view_;
  FindAllModel* model_;
  RowListView* list_;
  QLabel* note_;
};

}  // namespace velkaro
