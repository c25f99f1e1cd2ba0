// velkaro-window-bench: one Begin of the real window over the given root
// files, on the offscreen platform unless another is asked for.
//
// Prints the run's time, the number of repaints and the longest time without
// one (from the click to the first repaint, between two, and from the last to
// the end of the run), the final status panels, the text's size and the
// process's peak memory (max RSS). Then selects the whole text and copies it
// as a user does, with Ctrl+A and Ctrl+C in the code view, reads the
// clipboard's text back as a program pasting it would, and prints the three
// times, the clipboard's size and the peak memory after them. Last, times the
// find box's search (FindInEditor) from the start of the text, with match
// case off and on: of a text that is not in it, and of the text's last line,
// which is found at or near its end (the median of three searches each).
// Then times the find box's Find All, from the click to the list shown (the
// median of three): of a text that is not in it, of a phrase the generator
// writes about 100,000 times in 100 MB, and of a regular expression that
// starts with a word and finds the same matches.

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "window/code_view/find_box.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/text_search.h"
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
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]).starts_with("-")) {
    std::fprintf(stderr, "Usage: velkaro-window-bench ROOT...\n");
    return 2;
  }
  // As the program does.
  velkaro::InstallHugePageAllocation();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  PrintedMessages messages;
  PrintedErrors errors;
  velkaro::TMainForm form(messages, errors);
  form.show();
  while (!form.windowHandle() || !form.windowHandle()->isExposed()) QApplication::processEvents();
  QApplication::processEvents();

  for (int i = 1; i < argc; ++i) {
    form.FilenameEdit->setText(QString::fromLocal8Bit(argv[i]));
    form.AddFileButton->click();
  }
  const double peak_before = PeakMegabytes();

  RepaintTimer timer;
  form.installEventFilter(&timer);
  // As a mouse click does, the button takes the focus.
  form.GoButton->setFocus(Qt::MouseFocusReason);
  timer.Start();
  const Clock::time_point start = Clock::now();
  form.GoButton->click();
  const Clock::duration run = Clock::now() - start;
  timer.Stop();
  form.removeEventFilter(&timer);

  const double text_megabytes =
      static_cast<double>(form.CodeMemo->Text().ByteCount()) / (1024.0 * 1024.0);
  const double peak = PeakMegabytes();
  const double seconds = Milliseconds(run) / 1000.0;
  std::printf("run:            %.1f ms\n", Milliseconds(run));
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

  form.CodeMemo->setFocus();
  const Clock::duration select_all = TimeCtrlKey(*form.CodeMemo, Qt::Key_A);
  const Clock::duration copy = TimeCtrlKey(*form.CodeMemo, Qt::Key_C);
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
  const bool found_right = PrintFinds(*form.CodeMemo);
  const bool found_all_right = PrintFindAlls(*form.findChild<velkaro::FindBox*>());
  return errors.count == 0 && found_right && found_all_right ? 0 : 1;
}
