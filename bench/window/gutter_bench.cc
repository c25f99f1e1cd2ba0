// velkaro-gutter-bench: what the code view's line numbers cost on a large
// text, on the offscreen platform unless another is asked for.
//
// Usage: velkaro-gutter-bench [LINES]
//
// Fills a code view with LINES lines (default 3,000,000) of one file, as a
// run does, with the numbers off (twice: the second, as every later one,
// empties the text first) and then on, and prints each fill's time;
// then scrolls it to 2,000 places spread over the text, each followed by a
// repaint, with the numbers off and on, and prints the time per scroll; and
// the process's peak memory (max RSS) after each step.

#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "window/code_view/scintilla_code_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using velkaro::ScintillaCodeView;

constexpr long kDefaultLines = 3'000'000;
constexpr int kScrolls = 2000;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Fill(ScintillaCodeView& view, long lines, bool numbers) {
  view.LineNumbers().SetShown(numbers);
  const Clock::time_point start = Clock::now();
  velkaro::CodeText& text = view.Text();
  text.Clear();
  text.RecordedOrigins().FileBegins(0, 0, "/bench/code/a.dm");
  std::string line;
  for (long number = 0; number < lines; ++number) {
    line = "/obj/item/thing_" + std::to_string(number) + "/var/x = 1";
    text.Append(line);
    // A run hands its lines over before each frame.
    if (number % 65536 == 0) {
      view.Flush();
      view.repaint();
    }
  }
  view.Flush();
  view.repaint();
  std::printf("fill, numbers %s: %.3f s, peak %.0f MB\n", numbers ? "on " : "off", Seconds(start),
              PeakMegabytes());
}

void Scroll(ScintillaCodeView& view, long lines, bool numbers) {
  view.LineNumbers().SetShown(numbers);
  const Clock::time_point start = Clock::now();
  for (int step = 0; step < kScrolls; ++step) {
    const long first = lines / kScrolls * step;
    view.Calls().Call(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                      static_cast<std::uintptr_t>(first));
    QCoreApplication::processEvents();
    view.viewport()->repaint();
  }
  std::printf("scroll, numbers %s: %.1f us per scroll and repaint, peak %.0f MB\n",
              numbers ? "on " : "off", Seconds(start) * 1e6 / kScrolls, PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const long lines = argc > 1 ? std::stol(argv[1]) : kDefaultLines;
  ScintillaCodeView view(nullptr);
  view.resize(465, 561);
  view.show();
  std::printf("%ld lines, peak %.0f MB at start\n", lines, PeakMegabytes());
  Fill(view, lines, false);
  // Each fill from here on empties a full text first, as a new run does.
  Fill(view, lines, false);
  Scroll(view, lines, false);
  Scroll(view, lines, true);
  Fill(view, lines, true);
  Scroll(view, lines, true);
  return 0;
}
