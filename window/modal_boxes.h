// The two modal boxes the window shows, both captioned with the application's
// title: the walk's message box and the application's error report.
#pragma once

#include <QString>
#include <string_view>

#include "expansion/walk_targets.h"
#include "window/error_report.h"

namespace velkaro {

// The text in a modal box with no icon and one "OK" button, centred on the
// screen.
class DialogMessageBox : public MessageSink {
 public:
  explicit DialogMessageBox(QString title) : title_(std::move(title)) {}
  void Show(std::string_view text) override;

 private:
  QString title_;
};

// The error's text in a modal box with the error icon and one "OK" button,
// centred on the screen.
class ErrorDialog : public ErrorReport {
 public:
  explicit ErrorDialog(QString title) : title_(std::move(title)) {}
  void Report(std::string_view text) override;

 private:
  QString title_;
};

}  // namespace velkaro
