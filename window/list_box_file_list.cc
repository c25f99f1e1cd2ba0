#include "window/list_box_file_list.h"

#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>

#include "window/code_view/text_encoding.h"

namespace velkaro {
namespace {

// The designed row, the form font's text height; a taller font (another
// font in its place, or its letters at more pixels per inch) gets rows of its
// line height, so that no descender or underscore is cut off.
constexpr int kItemHeight = 13;

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            std::max(kItemHeight, option.fontMetrics.height())};
  }
};

}  // namespace

int FileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  return DecodeShown(entries_[static_cast<std::size_t>(index.row())]);
}

void FileListModel::Reset(std::vector<std::string> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  rows_ = entries_.size();
  endResetModel();
}

bool FileListModel::ShowAppended() {
  if (rows_ == entries_.size()) return false;
  beginInsertRows({}, static_cast<int>(rows_), static_cast<int>(entries_.size() - 1));
  rows_ = entries_.size();
  endInsertRows();
  return true;
}

ListBoxFileList::ListBoxFileList(QWidget* parent)
    : QListView(parent), entries_(new FileListModel(this)) {
  setModel(entries_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(this));
}

void ListBoxFileList::Append(std::string_view entry) {
  entries_->Append(entry);
  if (show_queued_) return;
  show_queued_ = true;
  QMetaObject::invokeMethod(this, &ListBoxFileList::ShowAppended, Qt::QueuedConnection);
}

std::size_t ListBoxFileList::Count() const { return entries_->Count(); }

std::string ListBoxFileList::At(std::size_t index) const {
  if (index >= Count()) throw std::out_of_range("no file list entry " + std::to_string(index));
  return entries_->At(index);
}

void ListBoxFileList::ShowAppended() {
  show_queued_ = false;
  // The view lays out new rows from a timer of its own otherwise.
  if (entries_->ShowAppended()) executeDelayedItemsLayout();
}

}  // namespace velkaro
