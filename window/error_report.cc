#include "window/error_report.h"

#include <exception>

namespace velkaro {

void RunCommand(ErrorReport& report, const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    report.Report(error.what());
  }
}

}  // namespace velkaro
