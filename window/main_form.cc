#include "window/main_form.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <charconv>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>

#include "expansion/file_system.h"
#include "expansion/include_walk.h"
#include "window/frame_repaint.h"
#include "window/list_box_file_list.h"
#include "window/open_file_dialog.h"
#include "window/panel_status_bar.h"
#include "window/scintilla_code_view.h"

namespace velkaro {

TMainForm* MainForm = nullptr;

namespace {

// The client area as designed; the anchors are measured against it.
constexpr QSize kDesignedClient(863, 591);
constexpr QPoint kDesignedPlace(192, 114);
constexpr int kFontPixels = 11;
// Repainting a large text is not free: frames this far apart keep the share
// of a run spent painting small while the text is still seen to grow
// (bench/NOTES.md has the figures).
constexpr std::chrono::milliseconds kFrameInterval(50);

// A prefix and a count in plain decimal, built without allocating: the
// status is rewritten after every line of a run.
class CountText {
 public:
  CountText(std::string_view prefix, std::size_t count) {
    prefix.copy(text_.data(), prefix.size());
    const auto end =
        std::to_chars(text_.data() + prefix.size(), text_.data() + text_.size(), count);
    size_ = static_cast<std::size_t>(end.ptr - text_.data());
  }
  operator std::string_view() const { return {text_.data(), size_}; }

 private:
  std::array<char, 48> text_;
  std::size_t size_;
};

// The run's progress hook: the status panels, then the window as a repaint
// after every line would show it.
class StatusProgress : public ProgressHook {
 public:
  explicit StatusProgress(FrameRepaint& frames) : frames_(frames) {}
  void Progress() override {
    UpdateStatus();
    frames_.Step();
  }

 private:
  FrameRepaint& frames_;
};

// The run's message box: the window is brought up to date before the box
// comes up over it.
class RepaintedMessages : public MessageSink {
 public:
  RepaintedMessages(FrameRepaint& frames, MessageSink& messages)
      : frames_(frames), messages_(messages) {}
  void Show(std::string_view text) override {
    frames_.Repaint();
    messages_.Show(text);
  }

 private:
  FrameRepaint& frames_;
  MessageSink& messages_;
};

}  // namespace

TMainForm::TMainForm(MessageSink& messages, ErrorReport& errors)
    : messages_(messages), errors_(errors), anchoring_(kDesignedClient) {
  setWindowTitle(QStringLiteral("Velkaro"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kFontPixels);
  setFont(font);
  move(kDesignedPlace);
  resize(kDesignedClient);

  CodeMemo = new ScintillaCodeView(this);
  FileList = new ListBoxFileList(this);
  FilenameEdit = new QLineEdit(this);
  Button1 = new QPushButton(QStringLiteral("..."), this);
  AddFileButton = new QPushButton(QStringLiteral("Add File"), this);
  GoButton = new QPushButton(QStringLiteral("Begin"), this);
  ExitButton = new QPushButton(QStringLiteral("Exit"), this);
  OpenDialog = new OpenFileDialog(this);
  StatusBar = new PanelStatusBar({200, 200, 50}, this);

  constexpr Anchors kAll{.left = true, .top = true, .right = true, .bottom = true};
  constexpr Anchors kRightColumn{.top = true, .right = true, .bottom = true};
  constexpr Anchors kBottomRight{.right = true, .bottom = true};
  constexpr Anchors kBottomEdge{.left = true, .right = true, .bottom = true};
  Place(*CodeMemo, {8, 8, 465, 561}, kAll);
  Place(*FileList, {480, 8, 370, 497}, kRightColumn);
  Place(*FilenameEdit, {480, 511, 282, 21}, kBottomRight);
  Place(*Button1, {769, 513, 17, 17}, kBottomRight);
  Place(*AddFileButton, {793, 509, 65, 25}, kBottomRight);
  Place(*GoButton, {481, 545, 75, 25}, kBottomRight);
  Place(*ExitButton, {785, 545, 75, 25}, kBottomRight);
  Place(*StatusBar, {0, 572, 863, 19}, kBottomEdge);

  FilenameEdit->setMaxLength(std::numeric_limits<int>::max());
  StatusBar->SetPanelText(0, "Line Count: 0");
  StatusBar->SetPanelText(1, "Total Bytes: 0");
  StatusBar->SetPanelText(2, "Total Files: 0");

  QWidget::setTabOrder(CodeMemo, FileList);
  QWidget::setTabOrder(FileList, FilenameEdit);
  QWidget::setTabOrder(FilenameEdit, Button1);
  QWidget::setTabOrder(Button1, AddFileButton);
  QWidget::setTabOrder(AddFileButton, GoButton);
  QWidget::setTabOrder(GoButton, ExitButton);
  CodeMemo->setFocus();

  ConnectClick(*Button1, &TMainForm::Button1Click);
  ConnectClick(*AddFileButton, &TMainForm::AddFileButtonClick);
  ConnectClick(*ExitButton, &TMainForm::ExitButtonClick);
  ConnectClick(*GoButton, &TMainForm::GoButtonClick);

  MainForm = this;
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::Button1Click() {
  if (OpenDialog->Execute()) FilenameEdit->setText(OpenDialog->FileName());
}

void TMainForm::AddFileButtonClick() {
  const QByteArray name = FilenameEdit->text().toUtf8();
  FileList->Append({name.constData(), static_cast<std::size_t>(name.size())});
}

void TMainForm::ExitButtonClick() { QCoreApplication::quit(); }

void TMainForm::GoButtonClick() {
  // A new file system for every run: it caches folder listings.
  const std::unique_ptr<FileSystem> fs = NativeFileSystem();
  const auto bring_up_to_date = [this] {
    CodeMemo->Flush();
    FileList->LayOutNow();
  };
  FrameRepaint frames(*this, bring_up_to_date, kFrameInterval);
  StatusProgress progress(frames);
  RepaintedMessages messages(frames, messages_);
  // The last repaint is made here, not left to a destructor: should it throw
  // (memory running out on a huge text), the error report must still come up.
  std::exception_ptr failure;
  try {
    ExpandFileList({*CodeMemo, *FileList, progress, messages}, *fs);
  } catch (...) {
    failure = std::current_exception();
  }
  frames.Repaint();
  if (failure) std::rethrow_exception(failure);
}

void TMainForm::resizeEvent(QResizeEvent*) { anchoring_.Apply(size()); }

void TMainForm::Place(QWidget& control, const QRect& designed, Anchors anchors) {
  control.setGeometry(designed);
  anchoring_.Add(control, anchors);
}

void TMainForm::ConnectClick(QPushButton& button, void (TMainForm::*handler)()) {
  connect(&button, &QPushButton::clicked, this,
          [this, handler] { RunCommand(errors_, [this, handler] { (this->*handler)(); }); });
}

void UpdateStatus() {
  const TMainForm& form = *MainForm;
  form.StatusBar->SetPanelText(0, CountText("Line Count: ", form.CodeMemo->LineCount()));
  form.StatusBar->SetPanelText(1, CountText("Total Bytes: ", form.CodeMemo->ByteCount()));
  form.StatusBar->SetPanelText(2, CountText("Total Files: ", form.FileList->Count()));
}

}  // namespace velkaro
