// Shared pieces of the window tests: an error report that records instead
// of blocking, and the code view's stored text. The message box, temporary
// trees and the current directory come from tests/test_support.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"
#include "window/error_report.h"

namespace velkaro {

class ScintillaCodeView;
class TMainForm;

namespace test {

class RecordingErrors : public ErrorReport {
 public:
  void Report(std::string_view text) override { reported.emplace_back(text); }
  std::vector<std::string> reported;
};

// The bytes the editor stores, exactly.
std::string StoredText(const ScintillaCodeView& view);

using Texts = std::vector<std::string>;
// The three status panels' texts, left to right.
Texts PanelTexts(const TMainForm& form);
// The file list's entries, as their bytes.
Texts FileListEntries(const TMainForm& form);

}  // namespace test
}  // namespace velkaro
