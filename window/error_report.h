// The application's default error report: where an error that leaves a
// command ends up. The command ends there and the program goes on.
#pragma once

#include <functional>
#include <string_view>

namespace velkaro {

class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  // Shows the error's own text; returns once the user has seen it.
  virtual void Report(std::string_view text) = 0;
};

// Runs the command; an exception that leaves it goes to the report.
void RunCommand(ErrorReport& report, const std::function<void()>& command);

}  // namespace velkaro
