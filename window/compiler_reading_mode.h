// The compiler's reading as the window offers it: "Read as the compiler
// does", a checkable item of the code view's context menu (on from the start
// with --as-compiled), which the next Begin follows. Nothing of it is saved.
// While it is on, the window's title says so; the form's layout and captions
// stay as designed.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "dm/conditionals/compiler_reading.h"
#include "dm/conditionals/object_level_expansion.h"
#include "expansion/file_system.h"
#include "expansion/walk_targets.h"
#include "window/reading_arguments.h"

class QAction;
class QWidget;

namespace velkaro {

class ScintillaCodeView;

class CompilerReadingMode : public QObject {
 public:
  // The window's title as it is now is its title while the mode is off.
  CompilerReadingMode(QWidget& window, ScintillaCodeView& view);

  // As the command line gives it.
  void Start(const ReadingArguments& arguments);
  bool On() const;
  // -D and -U's definitions, which hold whenever the mode is on.
  const dm::OutsideDefinitions& Outside() const { return outside_; }
  QAction& Action() { return *action_; }

 private:
  void ShowInTitle();

  QWidget& window_;
  QString title_;
  QAction* action_;
  dm::OutsideDefinitions outside_;
};

// One run's reading: the gate on the walk while the mode is on, and the
// warnings the reading gives (#warn, a conditional left open), gathered and
// shown in one box once the run has ended, rather than one box a line.
class RunReading : private dm::WarningSink {
 public:
  // The mode and the run's file system must outlive it.
  RunReading(const CompilerReadingMode& mode, FileSystem& fs);

  // Null while the mode is off.
  LineGate* Gate() { return reading_ ? &*reading_ : nullptr; }
  // What macros used at the object level expand to, for the run's object
  // tree; null while the mode is off.
  dm::MacroUseExpansion* Expansion() { return expansion_ ? &*expansion_ : nullptr; }
  // The warnings gathered, if any, in one box.
  void ShowWarnings(MessageSink& messages) const;

 private:
  void Warn(std::string_view text) override { warnings_.emplace_back(text); }

  std::vector<std::string> warnings_;
  std::optional<dm::CompilerReading> reading_;
  std::optional<dm::ObjectLevelExpansion> expansion_;
};

}  // namespace velkaro
