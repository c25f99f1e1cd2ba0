// The Go to box: a small tool window over the main window that moves the
// code view to a line of the view, or to where it shows a line of a file as
// Copy origin, the compiler or a linter names it. It adds nothing to the
// main window's layout.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <cstddef>
#include <optional>
#include <span>

class QLabel;
class QLineEdit;

namespace velkaro {

class ScintillaCodeView;
struct GoToRequest;

// Ctrl+G opens it from anywhere in `window`; Enter goes and closes it, Esc
// closes it, and either gives the view the focus again. The view must
// outlive it.
class GoToBox : public QDialog {
  Q_OBJECT

 public:
  GoToBox(ScintillaCodeView& view, QWidget& window);

  // The keys that open it.
  static QKeySequence Keys();

  // Shows the box with its last text selected, ready for typing.
  void Open();
  // Goes to what the box's text names: the caret to the start of the line,
  // the line selected and shown, the box closed; or says in the box why it
  // cannot. The box keeps its text, so that going again from there goes to
  // the next place that shows the same line of the same file.
  void Go();

 private:
  static QString NoSuchLine();
  static QString NotInThisText();
  // Where the view shows the line of a file that `readings` name; the
  // origins must name the view's lines.
  std::optional<std::size_t> ShownLine(std::span<const GoToRequest> readings) const;

  ScintillaCodeView& view_;
  QLineEdit* text_;
  QLabel* note_;
  // The view line the box last went to, while its text stays the same.
  std::optional<std::size_t> went_to_;
};

}  // namespace velkaro
