#include "window/list_box_file_list.h"

#include <QByteArray>
#include <QStyledItemDelegate>
#include <stdexcept>
#include <string>

namespace velkaro {
namespace {

constexpr int kItemHeight = 13;
constexpr int kBytesRole = Qt::UserRole;

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
  }
};

}  // namespace

ListBoxFileList::ListBoxFileList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setUniformItemSizes(true);
  setItemDelegate(new FixedHeightDelegate(this));
}

void ListBoxFileList::Append(std::string_view entry) {
  const QByteArray bytes(entry.data(), static_cast<qsizetype>(entry.size()));
  auto* item = new QListWidgetItem(QString::fromUtf8(bytes));
  item->setData(kBytesRole, bytes);
  addItem(item);
}

std::size_t ListBoxFileList::Count() const { return static_cast<std::size_t>(count()); }

std::string ListBoxFileList::At(std::size_t index) const {
  const QListWidgetItem* entry = item(static_cast<int>(index));
  if (!entry) throw std::out_of_range("no file list entry " + std::to_string(index));
  return entry->data(kBytesRole).toByteArray().toStdString();
}

}  // namespace velkaro
