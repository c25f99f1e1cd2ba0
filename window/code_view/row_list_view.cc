#include "window/code_view/row_list_view.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace velkaro {
namespace {

// Above and below a row's line of text.
constexpr int kRowPadding = 1;

}  // namespace

RowListView::RowListView(QWidget* parent) : QAbstractItemView(parent) {
  setVerticalScrollMode(ScrollPerItem);
}

int RowListView::RowHeight() const { return fontMetrics().height() + 2 * kRowPadding; }

int RowListView::Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int RowListView::FirstRow() const { return verticalScrollBar()->value(); }

int RowListView::RowsInSight() const { return std::max(1, viewport()->height() / RowHeight()); }

int RowListView::RowAt(int y) const {
  return std::clamp(FirstRow() + y / RowHeight(), 0, std::max(0, Rows() - 1));
}

QRect RowListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return {0, (index.row() - FirstRow()) * RowHeight(), viewport()->width(), RowHeight()};
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int row = index.row();
  const int first = FirstRow();
  const int sight = RowsInSight();
  switch (hint) {
    case PositionAtTop:
      verticalScrollBar()->setValue(row);
      break;
    case PositionAtBottom:
      verticalScrollBar()->setValue(row - sight + 1);
      break;
    case PositionAtCenter:
      verticalScrollBar()->setValue(row - sight / 2);
      break;
    case EnsureVisible:
      if (row < first) verticalScrollBar()->setValue(row);
      if (row >= first + sight) verticalScrollBar()->setValue(row - sight + 1);
      break;
  }
}

QModelIndex RowListView::indexAt(const QPoint& point) const {
  if (point.y() < 0) return {};
  return model()->index(FirstRow() + point.y() / RowHeight(), 0, rootIndex());
}

void RowListView::reset() {
  QAbstractItemView::reset();
  updateGeometries();
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/) {
  const int rows = Rows();
  if (rows == 0) return {};
  const int page = std::max(1, RowsInSight() - 1);
  int row = currentIndex().isValid() ? currentIndex().row() : 0;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    case MoveLeft:
    case MoveRight:
      break;
  }
  return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int RowListView::verticalOffset() const { return FirstRow() * RowHeight(); }

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  if (Rows() == 0) return;
  const QRect area = rect.normalized();
  selectionModel()->select(QItemSelection(model()->index(RowAt(area.top()), 0, rootIndex()),
                                          model()->index(RowAt(area.bottom()), 0, rootIndex())),
                           flags);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int first = FirstRow();
  const int last = first + RowsInSight();
  for (const QItemSelectionRange& range : selection) {
    const int top = std::max(range.top(), first);
    const int bottom = std::min(range.bottom(), last);
    if (top > bottom) continue;
    region += QRect(0, (top - first) * RowHeight(), viewport()->width(),
                    (bottom - top + 1) * RowHeight());
  }
  return region;
}

void RowListView::updateGeometries() {
  const int sight = RowsInSight();
  verticalScrollBar()->setRange(0, std::max(0, Rows() - sight));
  verticalScrollBar()->setPageStep(sight);
  verticalScrollBar()->setSingleStep(1);
  QAbstractItemView::updateGeometries();
}

void RowListView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

void RowListView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  const int first = FirstRow();
  // A row cut by the viewport's bottom edge is drawn too.
  const int last = std::min(Rows(), first + RowsInSight() + 1);
  for (int row = first; row < last; ++row) {
    const QModelIndex index = model()->index(row, 0, rootIndex());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus()) option.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

}  // namespace velkaro
