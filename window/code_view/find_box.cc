#include "window/code_view/find_box.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <utility>
#include <vector>

#include "window/code_view/find_all_list.h"
#include "window/code_view/go_to_box.h"
#include "window/code_view/regex_search.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/text_search.h"
#include "window/code_view/view_tool_box.h"

namespace velkaro {
namespace {

// Between the box and the list of Find All under it, which starts at the
// view's left edge.
constexpr int kListGap = 8;

void AddShortcut(QWidget& where, QKeySequence::StandardKey keys, FindBox& box,
                 void (FindBox::*run)()) {
  // Some platforms also find the next match with Ctrl+G, which is Go to's here.
  QList<QKeySequence> bindings = QKeySequence::keyBindings(keys);
  bindings.removeAll(GoToBox::Keys());
  auto* shortcut = new QShortcut(&where);
  shortcut->setKeys(bindings);
  QObject::connect(shortcut, &QShortcut::activated, &box, run);
}

}  // namespace

FindBox::FindBox(ScintillaCodeView& view, QWidget& window)
    : QDialog(&window, Qt::Tool), view_(view) {
  setWindowTitle(tr("Find"));
  UseWindowFont(*this);
  text_ = new QLineEdit(this);
  match_case_ = new QCheckBox(tr("Match &case"), this);
  whole_word_ = new QCheckBox(tr("&Whole word"), this);
  regular_expression_ = new QCheckBox(tr("&Regular expression"), this);
  auto* next = new QPushButton(tr("Find &Next"), this);
  auto* previous = new QPushButton(tr("Find &Previous"), this);
  auto* all = new QPushButton(tr("Find &All"), this);
  note_ = new QLabel(this);
  // PCRE2's messages can be longer than the box is wide.
  note_->setWordWrap(true);
  list_ = new FindAllList(view_, window);
  // Enter finds the next match.
  next->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(text_, 0, 0, 1, 3);
  layout->addWidget(match_case_, 1, 0);
  layout->addWidget(whole_word_, 1, 1);
  layout->addWidget(regular_expression_, 1, 2);
  layout->addWidget(next, 2, 0);
  layout->addWidget(previous, 2, 1);
  layout->addWidget(all, 2, 2);
  layout->addWidget(note_, 3, 0, 1, 3);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Room for the longest of its own notes, so the box keeps its size and place.
  const QFontMetrics metrics = note_->fontMetrics();
  note_->setMinimumWidth(std::max(metrics.horizontalAdvance(WrappedToStart()),
                                  metrics.horizontalAdvance(WrappedToEnd())));

  connect(next, &QPushButton::clicked, this, &FindBox::FindNext);
  connect(previous, &QPushButton::clicked, this, &FindBox::FindPrevious);
  connect(all, &QPushButton::clicked, this, &FindBox::FindAll);
  connect(text_, &QLineEdit::textChanged, note_, &QLabel::clear);
  ReturnFocusToViewOnClose(*this, view_);
  // The window's shortcuts also work while its tool window, the box, is active.
  AddShortcut(window, QKeySequence::Find, *this, &FindBox::Open);
  AddShortcut(window, QKeySequence::FindNext, *this, &FindBox::FindNext);
  AddShortcut(window, QKeySequence::FindPrevious, *this, &FindBox::FindPrevious);
}

void FindBox::Open() { OpenOverView(*this, view_, *text_); }

QString FindBox::WrappedToStart() { return tr("Reached the end, continued from the start"); }

QString FindBox::WrappedToEnd() { return tr("Reached the start, continued from the end"); }

void FindBox::FindNext() { Find(false); }

void FindBox::FindPrevious() { Find(true); }

QString FindBox::ErrorNote(const RegexError& error) {
  QString message = QString::fromUtf8(error.what());
  if (!error.Offset()) return message;
  return tr("Error at offset %1: %2").arg(*error.Offset()).arg(message);
}

SearchOptions FindBox::Options(bool backwards) const {
  return {.match_case = match_case_->isChecked(),
          .whole_word = whole_word_->isChecked(),
          .backwards = backwards,
          .regular_expression = regular_expression_->isChecked()};
}

void FindBox::Find(bool backwards) {
  if (text_->text().isEmpty()) {
    Open();
    return;
  }
  try {
    switch (FindInEditor(view_.Calls(), text_->text(), Options(backwards))) {
      case SearchOutcome::kFound:
        note_->clear();
        view_.ShowJumpTarget();
        break;
      case SearchOutcome::kFoundAfterWrapping:
        note_->setText(backwards ? WrappedToEnd() : WrappedToStart());
        view_.ShowJumpTarget();
        break;
      case SearchOutcome::kNotFound:
        note_->setText(tr("not found"));
        break;
    }
  } catch (const RegexError& error) {
    note_->setText(ErrorNote(error));
  }
}

void FindBox::FindAll() {
  if (text_->text().isEmpty()) {
    Open();
    return;
  }
  std::vector<TextMatch> matches;
  try {
    matches = FindAllInEditor(view_.Calls(), text_->text(), Options(false));
  } catch (const RegexError& error) {
    note_->setText(ErrorNote(error));
    return;
  }
  if (matches.empty()) {
    note_->setText(tr("not found"));
    list_->Clear();
    list_->hide();
    return;
  }
  note_->setText(matches.size() == 1 ? tr("1 match") : tr("%L1 matches").arg(matches.size()));
  if (!list_->isVisible()) {
    list_->move(view_.mapToGlobal(QPoint(0, 0)).x(), frameGeometry().bottom() + 1 + kListGap);
  }
  list_->Show(std::move(matches));
}

}  // namespace velkaro
