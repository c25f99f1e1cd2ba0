#include "window/code_view/find_all_list.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "window/code_view/scintilla_code_view.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// Longer lines are cut for the list; a copy takes them whole.
constexpr qsizetype kShownCharacters = 500;
// A character takes at most four bytes of UTF-8.
constexpr Position kMostBytesPerCharacter = 4;
constexpr QSize kFirstSize(640, 320);

// Copies with the list's own key, which would copy the current row alone.
class MatchListView : public QListView {
 public:
  MatchListView(std::function<void()> copy, QWidget* parent)
      : QListView(parent), copy_(std::move(copy)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Copy)) {
      QListView::keyPressEvent(event);
      return;
    }
    copy_();
    event->accept();
  }

 private:
  std::function<void()> copy_;
};

}  // namespace

FindAllModel::FindAllModel(const ScintillaCodeView& view, QObject* parent)
    : QAbstractListModel(parent), view_(view) {}

void FindAllModel::SetMatches(std::vector<TextMatch> matches) {
  beginResetModel();
  matches_ = std::move(matches);
  found_at_changes_ = view_.TextChanges();
  endResetModel();
}

void FindAllModel::Clear() { SetMatches({}); }

bool FindAllModel::Stale() const {
  return !matches_.empty() && view_.TextChanges() != found_at_changes_;
}

QString FindAllModel::RowText(int row, std::optional<qsizetype> most_characters) const {
  const EditorCalls& editor = view_.Calls();
  const Position line = editor.LineFromPosition(Match(row).start);
  QString place = view_.OriginText(static_cast<std::size_t>(line));
  if (place.isEmpty()) place = QString::number(line + 1);
  const Position start = editor.PositionFromLine(line);
  Position end = editor.Call(Sci::SCI_GETLINEENDPOSITION, static_cast<std::uintptr_t>(line));
  if (most_characters) {
    end = std::min(end, start + static_cast<Position>(*most_characters) * kMostBytesPerCharacter);
  }
  const std::string_view bytes = editor.Range(start, end);
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (most_characters && text.size() > *most_characters) {
    qsizetype cut = *most_characters;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    text.truncate(cut);
    text += QChar(0x2026);  // HORIZONTAL ELLIPSIS
  }
  return place + QLatin1Char(':') + text;
}

int FindAllModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(matches_.size());
}

QVariant FindAllModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || Stale()) return {};
  return RowText(index.row(), kShownCharacters);
}

FindAllList::FindAllList(ScintillaCodeView& view, QWidget& window)
    : QDialog(&window, Qt::Tool), view_(view) {
  setWindowTitle(tr("Find All"));
  model_ = new FindAllModel(view, this);
  list_ = new MatchListView([this] { CopySelectedRows(); }, this);
  list_->setModel(model_);
  // Every row is one line high, so the list never asks for the rows it
  // does not show.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  note_ = new QLabel(this);
  note_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(note_);
  resize(kFirstSize);

  connect(list_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { Jump(index.row()); });
  // The view's text is shown anew after every change of it.
  connect(&view_, &QsciScintillaBase::SCN_UPDATEUI, this, &FindAllList::DropIfStale);
  connect(this, &QDialog::finished, this, [this] {
    view_.activateWindow();
    view_.setFocus(Qt::OtherFocusReason);
  });
}

void FindAllList::Show(std::vector<TextMatch> matches) {
  model_->SetMatches(std::move(matches));
  note_->hide();
  show();
  raise();
  activateWindow();
  list_->setFocus(Qt::OtherFocusReason);
  list_->setCurrentIndex(model_->index(0));
}

void FindAllList::Clear() {
  model_->Clear();
  note_->hide();
}

void FindAllList::DropIfStale() {
  if (!model_->Stale()) return;
  model_->Clear();
  note_->setText(tr("The text has changed: press Find All again"));
  note_->show();
}

void FindAllList::Jump(int row) {
  DropIfStale();
  if (row < 0 || row >= model_->rowCount()) return;
  const TextMatch& match = model_->Match(row);
  const EditorCalls& editor = view_.Calls();
  editor.Call(Sci::SCI_SETSEL, static_cast<std::uintptr_t>(match.start), match.end);
  // The selection shows its end; a match over several lines, its start too.
  editor.Call(Sci::SCI_SCROLLRANGE, static_cast<std::uintptr_t>(match.end), match.start);
  view_.ShowJumpTarget();
  view_.activateWindow();
  view_.setFocus(Qt::OtherFocusReason);
}

void FindAllList::CopySelectedRows() {
  DropIfStale();
  std::vector<int> rows;
  for (const QItemSelectionRange& range : list_->selectionModel()->selection()) {
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  }
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QString text;
  for (const int row : rows) text += model_->RowText(row, std::nullopt) + QLatin1Char('\n');
  QApplication::clipboard()->setText(text);
}

}  // namespace velkaro
