#include "tests/window/window_test_support.h"

#include <QApplication>
#include <QWidget>

#include "window/code_view/scintilla_code_view.h"
#include "window/list_box_file_list.h"
#include "window/main_form.h"
#include "window/panel_status_bar.h"

namespace velkaro::test {
namespace {

constexpr int kBoxWaitMs = 15000;
constexpr int kLookEveryMs = 10;

}  // namespace

ModalWatch::ModalWatch(std::function<bool(QWidget&)> answer)
    : answer_(std::move(answer)), deadline_(kBoxWaitMs) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
  timer_.start(kLookEveryMs);
}

void ModalWatch::Look() {
  if (answered_) {
    // Only the box answered is this watch's affair now; once it has gone,
    // nothing is. One that stays up is answered again (a file dialog may
    // pass over an answer given while it still lists its folder), and
    // closed in the end.
    if (!answered_box_) {
      timer_.stop();
    } else if (deadline_.hasExpired()) {
      answered_box_->close();
    } else if (answered_box_->isVisible() && QApplication::activeModalWidget() == answered_box_) {
      answer_(*answered_box_);
    }
    return;
  }
  // Before a box comes up there is nothing to close: one that is slow to
  // come up (a busy machine) is still answered, or closed, when it does.
  QWidget* const modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  if (answer_(*modal)) {
    answered_ = true;
    answered_box_ = modal;
    deadline_ = QDeadlineTimer(kBoxWaitMs);
  } else if (deadline_.hasExpired()) {
    // Not the box awaited: closed, so that the code waiting on it returns.
    modal->close();
  }
}

EnvironmentVariable::EnvironmentVariable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
  if (qEnvironmentVariableIsSet(name)) before_ = qgetenv(name);
  if (value) {
    qputenv(name, QByteArray::fromStdString(*value));
  } else {
    qunsetenv(name);
  }
}

EnvironmentVariable::~EnvironmentVariable() {
  if (before_) {
    qputenv(name_, *before_);
  } else {
    qunsetenv(name_);
  }
}

const std::filesystem::path& UseEmptyHome() {
  static const TempTree home;
  [[maybe_unused]] static const bool pointed = [] {
    const QByteArray path = QByteArray::fromStdString(home.root().string());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      qputenv(name, path);
    return true;
  }();
  return home.root();
}

std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files.push_back(std::filesystem::relative(entry.path(), folder).string());
  return files;
}

std::string StoredText(const ScintillaCodeView& view) {
  const auto length =
      static_cast<std::size_t>(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  std::string text(length + 1, '\0');
  view.SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
  text.resize(length);
  return text;
}

Texts PanelTexts(const TMainForm& form) {
  Texts texts;
  for (std::size_t i = 0; i < 3; ++i) texts.push_back(form.StatusBar->PanelText(i).toStdString());
  return texts;
}

Texts FileListEntries(const TMainForm& form) {
  Texts entries;
  for (std::size_t i = 0; i < form.FileList->Count(); ++i) entries.push_back(form.FileList->At(i));
  return entries;
}

}  // namespace velkaro::test
