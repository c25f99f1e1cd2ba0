// What the command-line flattener hands the walk: the code view streams to
// standard output, messages go to standard error.
#pragma once

#include <string>

#include "dm/conditionals/compiler_reading.h"
#include "expansion/entry_list.h"
#include "expansion/walk_targets.h"
#include "flatten/origin_prefix.h"
#include "flatten/output_stream.h"

namespace velkaro {

// Streams each line as it comes, after its origin where one is given, or
// only counts it when out is null; the text is never held.
class StreamCodeView final : public CodeView {
 public:
  explicit StreamCodeView(OutputStream* out, OriginPrefix* origins = nullptr)
      : out_(out), origins_(origins) {}
  void Clear() override { lines_ = bytes_ = 0; }
  void Append(std::string_view line) override {
    // Counted first, so that the write ends the call.
    ++lines_;
    bytes_ += line.size() + 2;
    if (!out_) return;
    if (origins_) {
      AppendAfterOrigin(line);
      return;
    }
    out_->WriteLine(line);
  }
  std::size_t LineCount() const override { return lines_; }
  std::size_t ByteCount() const override { return bytes_; }

 private:
  // Out of line, so that a line without an origin keeps no registers.
  void AppendAfterOrigin(std::string_view line);

  OutputStream* out_;
  OriginPrefix* origins_;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

// Keeps the counts of the last progress call, which is what a status bar
// would show at the end of the run. It is called after every line: the
// views' own types let their counts be read without a call.
class LastProgressCounts final : public ProgressHook {
 public:
  LastProgressCounts(const StreamCodeView& code, const EntryList& files)
      : code_(code), files_(files) {}
  void Progress() override {
    lines = code_.LineCount();
    bytes = code_.ByteCount();
    files = files_.Count();
  }

  std::size_t lines = 0;
  std::size_t bytes = 0;
  std::size_t files = 0;

 private:
  const StreamCodeView& code_;
  const EntryList& files_;
};

class StderrMessages : public MessageSink {
 public:
  void Show(std::string_view text) override {
    WriteError("velkaro-flatten: " + std::string(text) + "\n");
  }
};

// #warn and the compiler's reading's other warnings, as messages are.
class StderrWarnings : public dm::WarningSink {
 public:
  void Warn(std::string_view text) override { messages_.Show(text); }

 private:
  StderrMessages messages_;
};

}  // namespace velkaro
