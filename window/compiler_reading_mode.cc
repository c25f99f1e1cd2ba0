#include "window/compiler_reading_mode.h"

#include <QAction>
#include <QWidget>

#include "window/code_view/scintilla_code_view.h"

namespace velkaro {

namespace {

// A box of more lines than this would not fit the screen.
constexpr std::size_t kWarningsShown = 30;

}  // namespace

CompilerReadingMode::CompilerReadingMode(QWidget& window, ScintillaCodeView& view)
    : QObject(&window),
      window_(window),
      title_(window.windowTitle()),
      action_(new QAction(tr("Read as the compiler does"), &view)) {
  action_->setCheckable(true);
  connect(action_, &QAction::toggled, this, [this] { ShowInTitle(); });
  view.AddMenuCommand(*action_);
}

void CompilerReadingMode::Start(const ReadingArguments& arguments) {
  outside_ = arguments.outside;
  action_->setChecked(arguments.as_compiled);
}

bool CompilerReadingMode::On() const { return action_->isChecked(); }

void CompilerReadingMode::ShowInTitle() {
  window_.setWindowTitle(On() ? title_ + tr(" - Read as the compiler does") : title_);
}

RunReading::RunReading(const CompilerReadingMode& mode, FileSystem& fs) {
  if (!mode.On()) return;
  reading_.emplace(fs, static_cast<dm::WarningSink&>(*this), mode.Outside());
  expansion_.emplace(*reading_);
}

void RunReading::ShowWarnings(MessageSink& messages) const {
  if (warnings_.empty()) return;
  std::string text;
  for (std::size_t i = 0; i < warnings_.size() && i < kWarningsShown; ++i) {
    text += warnings_[i];
    text += '\n';
  }
  if (warnings_.size() > kWarningsShown)
    text += "and " + std::to_string(warnings_.size() - kWarningsShown) + " more\n";
  text.pop_back();
  messages.Show(text);
}

}  // namespace velkaro
