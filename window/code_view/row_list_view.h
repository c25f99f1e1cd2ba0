// A list view of one-line rows of one height, that keeps and lays out
// nothing per row: a list of tens of millions of rows shows at once, costs
// no more than one of a few, and only the rows in sight are asked for.
#pragma once

#include <QAbstractItemView>

namespace velkaro {

// Scrolls by whole rows. The keys, the mouse, the selection and activation
// are the item view's own.
class RowListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit RowListView(QWidget* parent);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& /*index*/) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int RowHeight() const;
  int Rows() const;
  int FirstRow() const;
  // The rows the viewport holds whole, one at least.
  int RowsInSight() const;
  // The row at height `y` of the viewport, within the rows.
  int RowAt(int y) const;
};

}  // namespace velkaro
