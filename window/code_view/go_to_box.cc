#include "window/code_view/go_to_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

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
  text_ = new QLineEdit(this);
  text_->setPlaceholderText(tr("Line, or path:line"));
  note_ = new QLabel(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(note_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * kFieldCharacters);
  // Room for the longest note, so the box keeps its size and place.
  note_->setMinimumWidth(std::max(note_->fontMetrics().horizontalAdvance(NoSuchLine()),
                                  note_->fontMetrics().horizontalAdvance(NotInThisText())));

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
  const std::optional<GoToRequest> request =
      ParseGoTo({typed.constData(), static_cast<std::size_t>(typed.size())});
  // A line number counts the editor's lines: hand edits may have changed
  // them, and it still names a line then.
  const auto lines = static_cast<std::size_t>(view_.Calls().LineCount());
  const std::string_view text(typed.constData(), static_cast<std::size_t>(typed.size()));
  const bool dm_path = !request && ReadsAsDmPath(text);
  if (!dm_path && (!request || (request->path.empty() && request->line > lines))) {
    note_->setText(NoSuchLine());
    return;
  }
  const std::optional<std::size_t> line =
      dm_path                 ? DmPathLine(view_.Tree().Tree(), text,
                           went_to_ == view_.CaretLine() ? went_to_ : std::nullopt)
      : request->path.empty() ? request->line - 1
                              : ShownLine(*request);
  if (!line) {
    note_->setText(NotInThisText());
    return;
  }
  note_->clear();
  view_.ShowLine(*line);
  // The line selected, the caret at its start: the line stands out while
  // the box keeps the keyboard.
  const EditorCalls& calls = view_.Calls();
  calls.Call(
      QsciScintillaBase::SCI_SETANCHOR,
      static_cast<std::uintptr_t>(calls.Call(QsciScintillaBase::SCI_GETLINEENDPOSITION, *line)));
  went_to_ = *line;
}

std::optional<std::size_t> GoToBox::ShownLine(const GoToRequest& request) const {
  const LineOriginTable* origins = view_.Text().Origins();
  if (!origins) return std::nullopt;
  // Going again from the place it went to goes on to the next.
  const std::size_t caret = view_.CaretLine();
  const std::size_t from = went_to_ == caret ? caret + 1 : caret;
  return FindShownLine(*origins, view_.Text().LineCount(), request.path, request.line, from);
}

}  // namespace velkaro
