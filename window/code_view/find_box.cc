#include "window/code_view/find_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "window/code_view/find_all_list.h"
#include "window/code_view/go_to_box.h"
#include "window/code_view/regex_search.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/search_slices.h"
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

// An option's key (Alt and its letter) toggles it as a click would, without
// taking the keyboard from the text being typed.
class ToggleInPlace : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    static_cast<QCheckBox*>(watched)->click();
    return true;
  }
};

// While a search runs, Esc anywhere in the program stops it rather than
// closing a box.
class StopKey : public QObject {
 public:
  explicit StopKey(bool& pressed) : pressed_(pressed) {
    pressed_ = false;
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
      return false;
    }
    pressed_ = true;
    return true;
  }

 private:
  bool& pressed_;
};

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
  auto* toggle = new ToggleInPlace(this);
  for (QCheckBox* option : {match_case_, whole_word_, regular_expression_}) {
    option->installEventFilter(toggle);
  }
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

bool FindBox::BetweenSlices(const QString& progress, std::uint64_t changes) {
  note_->setText(progress);
  // Painted now: a repaint asked for waits on the window's next frame, which
  // may fall after the next slice.
  note_->repaint();
  QCoreApplication::processEvents();
  return !stop_pressed_ && view_.TextChanges() == changes;
}

void FindBox::Find(bool backwards) {
  if (searching_) return;
  if (text_->text().isEmpty()) {
    Open();
    return;
  }
  const QScopedValueRollback<bool> running(searching_, true);
  const StopKey stop(stop_pressed_);
  const std::uint64_t changes = view_.TextChanges();
  SearchSlices slices([&](Position) { return BetweenSlices(tr("Searching"), changes); });
  try {
    switch (FindInEditor(view_.Calls(), text_->text(), Options(backwards), &slices)) {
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
      case SearchOutcome::kStopped:
        note_->setText(stop_pressed_ ? tr("Stopped") : tr("The text has changed: search again"));
        break;
    }
  } catch (const RegexError& error) {
    note_->setText(ErrorNote(error));
  }
}

void FindBox::FindAll() {
  if (searching_) return;
  if (text_->text().isEmpty()) {
    Open();
    return;
  }
  const QScopedValueRollback<bool> running(searching_, true);
  const StopKey stop(stop_pressed_);
  // The rows of an earlier search go at once: they answer another question.
  list_->Clear();
  const std::uint64_t changes = view_.TextChanges();
  const Position length = view_.Calls().Length();
  MatchList matches;
  SearchSlices slices([&](Position reached) {
    return BetweenSlices(tr("%L1 matches so far (%2 %)")
                             .arg(matches.Size())
                             .arg(length > 0 ? reached * 100 / length : 100),
                         changes);
  });
  Position reached = 0;
  try {
    reached = FindAllInEditor(view_.Calls(), text_->text(), Options(false), matches, &slices);
  } catch (const RegexError& error) {
    note_->setText(ErrorNote(error));
    list_->hide();
    return;
  }
  if (view_.TextChanges() != changes) {
    note_->setText(tr("The text has changed: press Find All again"));
    list_->hide();
    return;
  }
  const bool stopped = reached < length;
  if (matches.Empty()) {
    note_->setText(stopped ? tr("Stopped") : tr("not found"));
    list_->hide();
    return;
  }
  const QString count = matches.Size() == 1 ? tr("1 match") : tr("%L1 matches").arg(matches.Size());
  note_->setText(stopped ? tr("Stopped: %1").arg(count) : count);
  if (!list_->isVisible()) {
    list_->move(view_.mapToGlobal(QPoint(0, 0)).x(), frameGeometry().bottom() + 1 + kListGap);
  }
  list_->Show(std::move(matches),
              stopped ? tr("Stopped by Esc at %1 % of the text: the matches before it")
                            .arg(length > 0 ? reached * 100 / length : 100)
                      : QString());
}

}  // namespace velkaro
