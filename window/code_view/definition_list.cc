#include "window/code_view/definition_list.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string>

#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/tree_answers.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

constexpr QSize kFirstSize(640, 320);

// The name under or just before the caret; empty on none.
std::string WordAtCaret(const EditorCalls& editor) {
  const auto caret = static_cast<std::uintptr_t>(editor.CurrentPosition());
  const Position start = editor.Call(Sci::SCI_WORDSTARTPOSITION, caret, 1);
  const Position end = editor.Call(Sci::SCI_WORDENDPOSITION, caret, 1);
  return std::string(editor.Range(start, end));
}

}  // namespace

DefinitionList::DefinitionList(ScintillaCodeView& view, QWidget& window)
    : QDialog(&window, Qt::Tool), view_(view) {
  setWindowTitle(tr("Go to definition"));
  list_ = new QListWidget(this);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  note_ = new QLabel(this);
  note_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(note_);
  resize(kFirstSize);

  // The list's own Copy would take the current row alone.
  auto* copy = new QShortcut(QKeySequence::Copy, list_);
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, &DefinitionList::CopySelectedRows);
  connect(list_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { Jump(index.row()); });
  connect(&view_, &ScintillaCodeView::DefinitionAsked, this, &DefinitionList::ShowForCaret);
  connect(&view_, &QsciScintillaBase::SCN_UPDATEUI, this, &DefinitionList::DropIfStale);
  connect(this, &QDialog::finished, this, [this] {
    view_.activateWindow();
    view_.setFocus(Qt::OtherFocusReason);
  });
}

void DefinitionList::ShowForCaret() {
  const std::string name = WordAtCaret(view_.Calls());
  if (name.empty()) return;
  list_->clear();
  lines_.clear();
  const RunTree& run = view_.Tree();
  const dm::ObjectTree* tree = run.Tree();
  const std::vector<ListedDefinition> rows =
      tree ? DefinitionsToList(*tree, name, view_.CaretLine()) : std::vector<ListedDefinition>();
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  // The types on which the proc is defined more than once, in the rows' order.
  std::vector<dm::TypeId> duplicated;
  for (const ListedDefinition& row : rows) {
    const dm::Definition& definition = tree->Definitions()[row.id];
    auto* item = new QListWidgetItem(run.Row(row.id), list_);
    if (row.runs) {
      QFont bold = list_->font();
      bold.setBold(true);
      item->setFont(bold);
    }
    if (row.duplicate) {
      item->setIcon(warning);
      if (std::find(duplicated.begin(), duplicated.end(), definition.type()) == duplicated.end())
        duplicated.push_back(definition.type());
    }
    lines_.push_back(definition.run_line());
  }
  const QString shown_name = QString::fromStdString(name);
  QStringList notes;
  if (rows.empty()) notes << tr("No definition of %1").arg(shown_name);
  for (const dm::TypeId type : duplicated) {
    const std::string on = tree->TypePath(type);
    notes << tr("%1() is defined more than once on %2").arg(shown_name, QString::fromStdString(on));
  }
  note_->setText(notes.join(QLatin1Char('\n')));
  note_->setVisible(!notes.empty());
  listed_at_run_ = run.Runs();
  show();
  raise();
  activateWindow();
  list_->setFocus(Qt::OtherFocusReason);
  list_->setCurrentRow(0);
}

void DefinitionList::DropIfStale() {
  if (lines_.empty() || (view_.Tree().Tree() && view_.Tree().Runs() == listed_at_run_)) return;
  list_->clear();
  lines_.clear();
  note_->setText(tr("The text has changed: press F12 again"));
  note_->show();
}

void DefinitionList::Jump(int row) {
  DropIfStale();
  if (row < 0 || static_cast<std::size_t>(row) >= lines_.size()) return;
  view_.ShowLine(lines_[static_cast<std::size_t>(row)]);
  view_.activateWindow();
}

void DefinitionList::CopySelectedRows() {
  DropIfStale();
  std::set<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
    rows.insert(index.row());
  if (rows.empty()) return;
  QString text;
  for (const int row : rows) text += list_->item(row)->text() + QLatin1Char('\n');
  QApplication::clipboard()->setText(text);
}

}  // namespace velkaro
