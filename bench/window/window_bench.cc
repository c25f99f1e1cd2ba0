// velkaro-window-bench: one Begin of the real window over the given root
// files, on the offscreen platform unless another is asked for.
//
// Usage: velkaro-window-bench [--end | --begin | --find-all TEXT | --find-all-regex TEXT]
//                             [--as-compiled] ROOT...
//
// Prints the run's time, the processor time of its own thread (the walk's,
// apart from any other of the process), the number of repaints and the
// longest time without one (from the click to the first repaint, between
// two, and from the last to the end of the run), the final status panels, the text's size and the
// process's peak memory (max RSS), the run's time per line shown and what one
// read of the clock costs. Then selects the whole text and copies it as a
// user does, with Ctrl+A and Ctrl+C in the code view, reads the clipboard's
// text back as a program pasting it would, and prints the three times, the
// clipboard's size and the peak memory after them. Last, times the find box's
// search (FindInEditor) from the start of the text, with match case off and
// on: of a text that is not in it, and of the text's last line, which is
// found at or near its end (the median of three searches each), Go to the
// last line of an included file by its path:line, and the find box's Find
// All, from the click to the list shown (the median of three): of a text that
// is not in it, of a phrase the generator writes about 100,000 times in
// 100 MB, and of a regular expression that starts with a word and finds the
// same matches. Then the object tree's answers: F12 on the name with the
// most definitions, on the line of its last one, from the key to the list
// shown, and Go to by that definition's DM path (the median of three each).
//
// With --find-all or --find-all-regex, in place of Select All, Copy and
// find: opens the find box and clicks Find All once for TEXT (a regular
// expression with the second), and prints its time from the click to the
// list shown, the repaints of any window meanwhile and the longest time
// without one, the box's note, the rows listed and the peak memory before
// and after it.
//
// With --end, in place of Select All, Copy and find: presses Ctrl+Home, then
// Ctrl+End in the code view, and prints where the caret went (its byte and
// line), the editor's line count, and the last line that holds more than its
// line end: where it starts, its text and its origin. The caller checks them
// against the text it made; a text past 2 GB shows whether positions and
// lines stay right there. With --begin, nothing after the run's figures.
//
// With --as-compiled, Begin reads as the compiler does, as the context
// menu's item makes it.

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "window/code_view/definition_list.h"
#include "window/code_view/find_all_list.h"
#include "window/code_view/find_box.h"
#include "window/code_view/go_to_box.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/text_search.h"
#include "window/compiler_reading_mode.h"
#include "window/error_report.h"
#include "window/list_box_file_list.h"
#include "window/main_form.h"
#include "window/memory/huge_page_allocation.h"
#include "window/panel_status_bar.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double PeakMegabytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

// The processor time the calling thread has had, user and system, in
// milliseconds: the run's own thread, apart from any other of the process.
std::pair<double, double> ThreadCpuMilliseconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>(std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 1e4;
  };
  return {ms(user), ms(kernel)};
#else
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {ms(usage.ru_utime), ms(usage.ru_stime)};
#endif
}

// What one read of the clock costs, in nanoseconds: the run's repaints are
// timed by reading it every few lines.
double ClockReadNanoseconds() {
  constexpr int kReads = 1'000'000;
  Clock::time_point last{};
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kReads; ++i) last = Clock::now();
  return std::chrono::duration<double, std::nano>(last - start).count() / kReads;
}

// A run over a generated project shows no messages; any that come are
// counted and printed, never waited on.
class PrintedMessages : public velkaro::MessageSink {
 public:
  void Show(std::string_view text) override {
    ++count;
    std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  int count = 0;
};

class PrintedErrors : public velkaro::ErrorReport {
 public:
  void Report(std::string_view text) override {
    ++count;
    std::fprintf(stderr, "error: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  int count = 0;
};

// Times the window's repaints: every repaint of the whole window reaches the
// form itself.
class RepaintTimer : public QObject {
 public:
  void Start() {
    last_ = Clock::now();
    repaints = 0;
    longest_gap = {};
  }
  void Stop() { Note(Clock::now()); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++repaints;
      Note(Clock::now());
    }
    return false;
  }

  int repaints = 0;
  Clock::duration longest_gap{};

 private:
  void Note(Clock::time_point now) {
    longest_gap = std::max(longest_gap, now - last_);
    last_ = now;
  }
  Clock::time_point last_;
};

// The time a key press with Ctrl takes the code view to handle.
Clock::duration TimeCtrlKey(QWidget& view, Qt::Key key) {
  const Clock::time_point start = Clock::now();
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QApplication::sendEvent(&view, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QApplication::sendEvent(&view, &release);
  QApplication::processEvents();
  return Clock::now() - start;
}

// The text's last line that holds more than its line end, without it.
QString LastLine(velkaro::ScintillaCodeView& view) {
  const velkaro::Position length = view.Calls().Length();
  std::string_view text =
      view.Calls().Range(length - std::min<velkaro::Position>(length, 4096), length);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  const std::size_t line_start = text.find_last_of("\r\n");
  if (line_start != std::string_view::npos) text.remove_prefix(line_start + 1);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct TimedFind {
  double milliseconds = 0;
  velkaro::SearchOutcome outcome = velkaro::SearchOutcome::kNotFound;
  velkaro::Position found_at = -1;
};

// The median of three searches forward from the start of the text.
TimedFind TimeFind(velkaro::ScintillaCodeView& view, const QString& text, bool match_case) {
  using Sci = QsciScintillaBase;
  std::array<double, 3> times{};
  TimedFind timed;
  for (double& time : times) {
    view.Calls().Call(Sci::SCI_SETEMPTYSELECTION, 0);
    const Clock::time_point start = Clock::now();
    timed.outcome = velkaro::FindInEditor(view.Calls(), text, {.match_case = match_case});
    time = Milliseconds(Clock::now() - start);
  }
  std::sort(times.begin(), times.end());
  timed.milliseconds = times[1];
  if (timed.outcome != velkaro::SearchOutcome::kNotFound) {
    timed.found_at = view.Calls().SelectionStart();
  }
  return timed;
}

// Prints the searches' figures; false when one of them did not find what it
// should have.
bool PrintFinds(velkaro::ScintillaCodeView& view) {
  // Not in a generated project, whose filler holds no double quote.
  const QString absent = QStringLiteral("\"not in the text\"");
  const QString last_line = LastLine(view);
  const TimedFind absent_off = TimeFind(view, absent, false);
  const TimedFind absent_on = TimeFind(view, absent, true);
  const TimedFind last_off = TimeFind(view, last_line, false);
  const TimedFind last_on = TimeFind(view, last_line, true);
  const double megabytes = 1024.0 * 1024.0;
  std::printf("find not found: %.1f ms, match case %.1f ms\n", absent_off.milliseconds,
              absent_on.milliseconds);
  const double text = static_cast<double>(view.Calls().Length());
  std::printf("find last line: %.1f ms at %.1f MB, match case %.1f ms at %.1f MB, of %.1f MB\n",
              last_off.milliseconds, static_cast<double>(last_off.found_at) / megabytes,
              last_on.milliseconds, static_cast<double>(last_on.found_at) / megabytes,
              text / megabytes);
  const bool right = absent_off.outcome == velkaro::SearchOutcome::kNotFound &&
                     absent_on.outcome == velkaro::SearchOutcome::kNotFound &&
                     last_off.outcome == velkaro::SearchOutcome::kFound &&
                     last_on.outcome == velkaro::SearchOutcome::kFound;
  if (!right) std::fprintf(stderr, "error: a timed search found the wrong thing\n");
  return right;
}

// The text of line `line` without its line end.
std::string_view LineText(const velkaro::EditorCalls& calls, velkaro::Position line) {
  return calls.Range(
      calls.PositionFromLine(line),
      calls.Call(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<std::uintptr_t>(line)));
}

// Moves the caret to the start of the text and back to its end as a user
// does, and prints where it went; false when Ctrl+Home left it off line 0.
bool PrintEnd(velkaro::ScintillaCodeView& view) {
  const velkaro::EditorCalls& calls = view.Calls();
  const Clock::duration home = TimeCtrlKey(view, Qt::Key_Home);
  const velkaro::Position home_line = calls.LineFromPosition(calls.CurrentPosition());
  const Clock::duration end = TimeCtrlKey(view, Qt::Key_End);
  const velkaro::Position caret = calls.CurrentPosition();
  const velkaro::Position caret_line = calls.LineFromPosition(caret);
  // Every line ends in CR LF: the text's end is on an empty line after the last one.
  velkaro::Position last = caret_line;
  while (last > 0 && LineText(calls, last).empty()) --last;
  const std::string_view last_text = LineText(calls, last);
  std::printf("ctrl+home:      %.1f ms, caret on line %td\n", Milliseconds(home), home_line);
  std::printf("ctrl+end:       %.1f ms, caret at byte %td on line %td\n", Milliseconds(end), caret,
              caret_line);
  std::printf("editor lines:   %td\n", calls.LineCount());
  std::printf("text length:    %td\n", calls.Length());
  std::printf("last line:      %td\n", last);
  std::printf("last line start: %td\n", calls.PositionFromLine(last));
  std::printf("last line text: %.*s\n", static_cast<int>(last_text.size()), last_text.data());
  std::printf("last line origin: %s\n",
              view.OriginText(static_cast<std::size_t>(last)).toUtf8().constData());
  std::printf("peak after end: %.1f MB\n", PeakMegabytes());
  const bool right = home_line == 0;
  if (!right) std::fprintf(stderr, "error: Ctrl+Home left the caret on line %td\n", home_line);
  return right;
}

// Selects and copies the whole text, reads the clipboard back and times the
// find box's search; false when a search found the wrong thing.
bool PrintSelectCopyFind(velkaro::ScintillaCodeView& view, double text_megabytes) {
  const Clock::duration select_all = TimeCtrlKey(view, Qt::Key_A);
  const Clock::duration copy = TimeCtrlKey(view, Qt::Key_C);
  const Clock::time_point read_start = Clock::now();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  const QByteArray pasted = copied ? copied->text().toUtf8() : QByteArray();
  const Clock::duration read = Clock::now() - read_start;
  std::printf("select all:     %.1f ms\n", Milliseconds(select_all));
  std::printf("copy:           %.1f ms\n", Milliseconds(copy));
  std::printf("clipboard read: %.1f ms, %lld bytes as UTF-8\n", Milliseconds(read),
              static_cast<long long>(pasted.size()));
  std::printf("peak after copy: %.1f MB, %.2f x the text\n", PeakMegabytes(),
              PeakMegabytes() / text_megabytes);
  return PrintFinds(view);
}

// Times Go to (the box's Enter) from the start of the text to the last line
// the text shows of an included file, named by its real path and as the
// compiler names it, from the root file's folder, here in other letter case
// and with backslashes (the median of three each); false when it went
// elsewhere.
bool PrintGoTo(velkaro::TMainForm& form) {
  velkaro::ScintillaCodeView& view = *form.CodeMemo;
  auto* box = form.findChild<velkaro::GoToBox*>();
  auto* field = box->findChild<QLineEdit*>();
  std::size_t line = view.Text().LineCount() - 1;
  while (line > 0 && !view.OriginText(line).contains(QStringLiteral(".dm:"))) --line;
  const QString origin = view.OriginText(line);
  const QString root = view.OriginText(0);
  const QString compiler = origin.sliced(root.lastIndexOf(QLatin1Char('/')) + 1)
                               .toUpper()
                               .replace(QLatin1Char('/'), QLatin1Char('\\')) +
                           QStringLiteral(":error: x");
  std::array<double, 2> medians{};
  bool right = true;
  for (std::size_t i = 0; i < medians.size(); ++i) {
    field->setText(i == 0 ? origin : compiler);
    std::array<double, 3> times{};
    for (double& time : times) {
      view.Calls().Call(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0);
      const Clock::time_point start = Clock::now();
      box->Go();
      time = Milliseconds(Clock::now() - start);
      right = right && view.CaretLine() == line;
    }
    std::sort(times.begin(), times.end());
    medians[i] = times[1];
  }
  std::printf("go to: %.2f ms by the real path, %.2f ms by %s, to view line %zu of %zu\n",
              medians[0], medians[1], compiler.toUtf8().constData(), line + 1,
              view.Text().LineCount());
  if (!right) std::fprintf(stderr, "error: Go to went to the wrong line\n");
  return right;
}

// Find All in the box: the median of three, and the box's note after it.
std::pair<double, QString> TimeFindAll(velkaro::FindBox& box, const QString& text,
                                       bool regular_expression) {
  box.findChild<QLineEdit*>()->setText(text);
  // Match case, whole word, regular expression.
  box.findChildren<QCheckBox*>().at(2)->setChecked(regular_expression);
  QPushButton* find_all = nullptr;
  for (QPushButton* button : box.findChildren<QPushButton*>()) {
    if (button->text() == "Find &All") find_all = button;
  }
  std::array<double, 3> times{};
  for (double& time : times) {
    const Clock::time_point start = Clock::now();
    find_all->click();
    QApplication::processEvents();
    time = Milliseconds(Clock::now() - start);
  }
  std::sort(times.begin(), times.end());
  return {times[1], box.findChild<QLabel*>()->text()};
}

// Prints Find All's figures; false when the text not in the project was found.
bool PrintFindAlls(velkaro::FindBox& box) {
  const auto [absent, absent_note] = TimeFindAll(box, QStringLiteral("\"not in the text\""), false);
  const auto [phrase, phrase_note] =
      TimeFindAll(box, QStringLiteral("istype(held, /obj/item/tool)"), false);
  const auto [regex, regex_note] =
      TimeFindAll(box, QStringLiteral("istype\\(\\w+, /obj/\\w+/tool\\)"), true);
  std::printf("find all not found: %.1f ms, %s\n", absent, qPrintable(absent_note));
  std::printf("find all phrase: %.1f ms, %s\n", phrase, qPrintable(phrase_note));
  std::printf("find all regex: %.1f ms, %s\n", regex, qPrintable(regex_note));
  const bool right = absent_note == "not found";
  if (!right) std::fprintf(stderr, "error: Find All found a text not in the project\n");
  return right;
}

// One Find All of `text` from the shown box, its slices' repaints timed.
void PrintOneFindAll(velkaro::FindBox& box, const QString& text, bool regular_expression) {
  box.Open();
  QApplication::processEvents();
  box.findChild<QLineEdit*>()->setText(text);
  box.findChildren<QCheckBox*>().at(2)->setChecked(regular_expression);
  const double peak_before = PeakMegabytes();
  RepaintTimer timer;
  QApplication::instance()->installEventFilter(&timer);
  timer.Start();
  const Clock::time_point start = Clock::now();
  box.FindAll();
  QApplication::processEvents();
  const Clock::duration took = Clock::now() - start;
  timer.Stop();
  QApplication::instance()->removeEventFilter(&timer);
  auto* list =
      box.parentWidget()->findChild<velkaro::FindAllList*>()->findChild<QAbstractItemView*>();
  std::printf("find all:       %.1f ms, %s, %d rows\n", Milliseconds(took),
              qPrintable(box.findChild<QLabel*>()->text()), list->model()->rowCount());
  std::printf("find all repaints: %d, longest gap %.1f ms\n", timer.repaints,
              Milliseconds(timer.longest_gap));
  std::printf("find all peak:  %.1f MB (%.1f MB before)\n", PeakMegabytes(), peak_before);
}

// The median of three calls of `run`, in milliseconds.
template <typename Run>
double MedianOfThree(Run run) {
  std::array<double, 3> times{};
  for (double& time : times) {
    const Clock::time_point start = Clock::now();
    run();
    time = Milliseconds(Clock::now() - start);
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

// Times F12 and Go to by DM path on the name the tree defines most often;
// false when they listed nothing or went elsewhere.
bool PrintTreeAnswers(velkaro::TMainForm& form) {
  velkaro::ScintillaCodeView& view = *form.CodeMemo;
  const velkaro::dm::ObjectTree& tree = *view.Tree().Tree();
  std::unordered_map<velkaro::dm::NameId, std::size_t> counts;
  velkaro::dm::DefinitionId most = 0;
  for (velkaro::dm::DefinitionId id = 0; id < tree.Definitions().size(); ++id) {
    const velkaro::dm::NameId name = tree.Definitions()[id].name();
    if (++counts[name] >= counts[tree.Definitions()[most].name()]) most = id;
  }
  const velkaro::dm::Definition& definition = tree.Definitions()[most];
  const std::string_view name = tree.NameText(definition.name());
  const auto line = static_cast<velkaro::Position>(definition.run_line());
  const std::size_t at = LineText(view.Calls(), line).find(name);
  if (at == std::string_view::npos) {
    std::fprintf(stderr, "error: no name on the line of its definition\n");
    return false;
  }
  view.Calls().Call(QsciScintillaBase::SCI_GOTOPOS,
                    static_cast<std::uintptr_t>(view.Calls().PositionFromLine(line)) + at);
  const double f12 = MedianOfThree([&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::processEvents();
  });
  const int rows =
      form.findChild<velkaro::DefinitionList*>()->findChild<QListView*>()->model()->rowCount();
  form.findChild<velkaro::DefinitionList*>()->close();

  auto* box = form.findChild<velkaro::GoToBox*>();
  const std::string path = tree.PathOf(definition);
  box->findChild<QLineEdit*>()->setText(QString::fromStdString(path));
  bool went = true;
  const double go_to = MedianOfThree([&] {
    view.Calls().Call(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0);
    box->Go();
    const auto owner = tree.DefinitionAt(view.CaretLine());
    went = went && owner && tree.Definitions()[*owner].name() == definition.name();
  });
  std::printf("f12: %.2f ms, %d rows of %.*s (%zu definitions by that name)\n", f12, rows,
              static_cast<int>(name.size()), name.data(), counts[definition.name()]);
  std::printf("go to dm path: %.2f ms, %s\n", go_to, path.c_str());
  const bool right = rows > 0 && went;
  if (!right) std::fprintf(stderr, "error: F12 listed nothing or Go to went nowhere\n");
  return right;
}

}  // namespace

int main(int argc, char** argv) {
  bool to_end = false;
  bool begin_only = false;
  bool as_compiled = false;
  // --find-all and --find-all-regex, and the index of their TEXT.
  std::string_view mode;
  int find_text = 0;
  int first_root = 1;
  for (; first_root < argc && std::string_view(argv[first_root]).starts_with("--"); ++first_root) {
    const std::string_view option = argv[first_root];
    to_end = to_end || option == "--end";
    begin_only = begin_only || option == "--begin";
    as_compiled = as_compiled || option == "--as-compiled";
    if ((option == "--find-all" || option == "--find-all-regex") && first_root + 1 < argc) {
      mode = option;
      find_text = ++first_root;
    }
  }
  const bool find_all = find_text != 0;
  const int options =
      (to_end ? 1 : 0) + (begin_only ? 1 : 0) + (as_compiled ? 1 : 0) + (find_all ? 2 : 0);
  if (argc <= first_root || options != first_root - 1 || to_end + begin_only + find_all > 1 ||
      std::string_view(argv[first_root]).starts_with("-")) {
    std::fprintf(stderr,
                 "Usage: velkaro-window-bench [--end | --begin | --find-all TEXT | "
                 "--find-all-regex TEXT] [--as-compiled] ROOT...\n");
    return 2;
  }
  // As the program does.
  velkaro::InstallHugePageAllocation();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt removes only its own options from argv, and none come before the roots.
  QApplication application(argc, argv);
  PrintedMessages messages;
  PrintedErrors errors;
  velkaro::TMainForm form(messages, errors);
  form.reading_mode().Start({as_compiled, {}});
  form.show();
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QApplication::processEvents();
  QApplication::processEvents();

  for (int i = first_root; i < argc; ++i) {
    form.FilenameEdit->setText(QString::fromLocal8Bit(argv[i]));
    form.AddFileButton->click();
  }
  const double peak_before = PeakMegabytes();

  RepaintTimer timer;
  form.installEventFilter(&timer);
  // As a mouse click does, the button takes the focus.
  form.GoButton->setFocus(Qt::MouseFocusReason);
  timer.Start();
  const auto [user_before, system_before] = ThreadCpuMilliseconds();
  const Clock::time_point start = Clock::now();
  form.GoButton->click();
  const Clock::duration run = Clock::now() - start;
  const auto [user_after, system_after] = ThreadCpuMilliseconds();
  timer.Stop();
  form.removeEventFilter(&timer);

  const velkaro::CodeText& text = form.CodeMemo->Text();
  const double text_megabytes = static_cast<double>(text.ByteCount()) / (1024.0 * 1024.0);
  const double peak = PeakMegabytes();
  const double seconds = Milliseconds(run) / 1000.0;
  std::printf("run:            %.1f ms\n", Milliseconds(run));
  std::printf("run's thread:   %.1f ms user, %.1f ms system\n", user_after - user_before,
              system_after - system_before);
  std::printf("repaints:       %d (%.1f a second)\n", timer.repaints, timer.repaints / seconds);
  std::printf("longest gap:    %.1f ms\n", Milliseconds(timer.longest_gap));
  for (std::size_t panel = 0; panel < 3; ++panel) {
    std::printf("panel %zu:        %s\n", panel + 1,
                form.StatusBar->PanelText(panel).toUtf8().constData());
  }
  std::printf("text:           %.1f MB\n", text_megabytes);
  std::printf("peak memory:    %.1f MB (%.1f MB before the run), %.2f x the text\n", peak,
              peak_before, peak / text_megabytes);
  std::printf("messages:       %d, errors: %d\n", messages.count, errors.count);
  if (const velkaro::dm::ObjectTree* tree = form.CodeMemo->Tree().Tree()) {
    const double tree_megabytes = static_cast<double>(tree->MemoryBytes()) / (1024.0 * 1024.0);
    std::printf("tree:           %.1f MB, %.1f %% of the text, %zu definitions\n", tree_megabytes,
                100.0 * tree_megabytes / text_megabytes, tree->Definitions().size());
  }
  std::printf("run per line:   %.0f ns\n",
              std::chrono::duration<double, std::nano>(run).count() /
                  static_cast<double>(std::max<std::size_t>(text.LineCount(), 1)));
  std::printf("clock read:     %.1f ns\n", ClockReadNanoseconds());

  if (begin_only) return errors.count == 0 ? 0 : 1;
  form.CodeMemo->setFocus();
  if (find_all) {
    PrintOneFindAll(*form.findChild<velkaro::FindBox*>(), QString::fromLocal8Bit(argv[find_text]),
                    mode == "--find-all-regex");
    return errors.count == 0 ? 0 : 1;
  }
  const bool right =
      to_end ? PrintEnd(*form.CodeMemo)
             : PrintSelectCopyFind(*form.CodeMemo, text_megabytes) && PrintGoTo(form) &&
                   PrintFindAlls(*form.findChild<velkaro::FindBox*>()) && PrintTreeAnswers(form);
  return errors.count == 0 && right ? 0 : 1;
}
