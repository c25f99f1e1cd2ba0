#include "window/code_view/go_to_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "window/code_view/go_to.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/tree_answers.h"
#include "window/code_view/view_tool_box.h"

namespace velkaro {
namespace {

// Room for a path of this many characters before the field scrolls.
constexpr int kFieldCharacters = 48;

}  // namespace

GoToBox::GoToBox(ScintillaCodeView& view, QWidget& window)
    : QDialog(&window, Qt::Tool), view_(view) {
  setWindowTitle(tr("Go To"));
  UseWindowFont(*this);
  text_ = new QLineEdit(this);
  text_->setPlaceholderText(tr("Line, or path:line"));
  note_ = new QLabel(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(note_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * kFieldCharacters);
  // Room for the longest note, so the box keeps its size and place.
  note_->setMinimumWidth(
      std::max({note_->fontMetrics().horizontalAdvance(NoSuchLine()),
                note_->fontMetrics().horizontalAdvance(NotInThisText()),
                note_->fontMetrics().horizontalAdvance(ScintillaCodeView::OriginsEndedText())}));

  connect(text_, &QLineEdit::returnPressed, this, &GoToBox::Go);
  connect(text_, &QLineEdit::textChanged, this, [this] {
    note_->clear();
    went_to_.reset();
  });
  ReturnFocusToViewOnClose(*this, view_);
  // The window's shortcut also works while its tool window, the box, is active.
  auto* shortcut = new QShortcut(Keys(), &window);
  connect(shortcut, &QShortcut::activated, this, &GoToBox::Open);
}

QKeySequence GoToBox::Keys() { return QKeySequence(Qt::CTRL | Qt::Key_G); }

void GoToBox::Open() { OpenOverView(*this, view_, *text_); }

QString GoToBox::NoSuchLine() { return tr("No such line"); }

QString GoToBox::NotInThisText() { return tr("Not in this text"); }

void GoToBox::Go() {
  if (text_->text().trimmed().isEmpty()) return;
  const QByteArray typed = text_->text().toUtf8();
  const std::vector<GoToRequest> readings =
      ParseGoTo({typed.constData(), static_cast<std::size_t>(typed.size())});
  // A line number counts the lines of the editor's text: hand edits may have
  // changed them, and it still names a line then.
  const bool view_line = !readings.empty() && readings.front().path.empty();
  const auto lines = static_cast<std::size_t>(view_.Calls().TextLineCount());
  const std::string_view text(typed.constData(), static_cast<std::size_t>(typed.size()));
  const bool dm_path = readings.empty() && ReadsAsDmPath(text);
  if (!dm_path && (readings.empty() || (view_line && readings.front().line > lines))) {
    note_->setText(NoSuchLine());
    return;
  }
  if (!view_line && !view_.Text().Origins()) {
    note_->setText(ScintillaCodeView::OriginsEndedText());
    return;
  }
  const std::optional<std::size_t> line =
      dm_path     ? DmPathLine(view_.Tree().Tree(), text,
                           went_to_ == view_.CaretLine() ? went_to_ : std::nullopt)
      : view_line ? readings.front().line - 1
                  : ShownLine(readings);
  if (!line) {
    note_->setText(NotInThisText());
    return;
  }
  note_->clear();
  view_.ShowLine(*line);
  // The line selected, the caret at its start: the line stands out.
  const EditorCalls& calls = view_.Calls();
  calls.Call(
      QsciScintillaBase::SCI_SETANCHOR,
      static_cast<std::uintptr_t>(calls.Call(QsciScintillaBase::SCI_GETLINEENDPOSITION, *line)));
  went_to_ = *line;
  accept();
}

std::optional<std::size_t> GoToBox::ShownLine(std::span<const GoToRequest> readings) const {
  // Going again from the place it went to goes on to the next.
  const std::size_t caret = view_.CaretLine();
  const std::size_t from = went_to_ == caret ? caret + 1 : caret;
  return FindShownLine(*view_.Text().Origins(), view_.Text().LineCount(), readings, from);
}

}  // namespace velkaro
