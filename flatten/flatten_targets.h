// What the command-line flattener hands the walk: the code view streams to
// standard output, messages go to standard error.
#pragma once

#include <cstdio>

#include "dm/conditionals/compiler_reading.h"
#include "expansion/walk_targets.h"
#include "flatten/origin_prefix.h"
#include "flatten/output_stream.h"

namespace velkaro {

// Streams each line as it comes, after its origin where one is given, or
// only counts it when out is null; the text is never held.
class StreamCodeView : public CodeView {
 public:
  explicit StreamCodeView(OutputStream* out, OriginPrefix* origins = nullptr)
      : out_(out), origins_(origins) {}
  void Clear() override { lines_ = bytes_ = 0; }
  void Append(std::string_view line) override {
    if (out_ && origins_) {
      out_->WriteLine(origins_->Take(), line);
    } else if (out_) {
      out_->WriteLine(line);
    }
    ++lines_;
    bytes_ += line.size() + 2;
  }
  std::size_t LineCount() const override { return lines_; }
  std::size_t ByteCount() const override { return bytes_; }

 private:
  OutputStream* out_;
  OriginPrefix* origins_;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

// Keeps the counts of the last progress call, which is what a status bar
// would show at the end of the run.
class LastProgressCounts : public ProgressHook {
 public:
  LastProgressCounts(const CodeView& code, const FileList& files) : code_(code), files_(files) {}
  void Progress() override {
    lines = code_.LineCount();
    bytes = code_.ByteCount();
    files = files_.Count();
  }

  std::size_t lines = 0;
  std::size_t bytes = 0;
  std::size_t files = 0;

 private:
  const CodeView& code_;
  const FileList& files_;
};

class StderrMessages : public MessageSink {
 public:
  void Show(std::string_view text) override {
    std::fprintf(stderr, "velkaro-flatten: %.*s\n", static_cast<int>(text.size()), text.data());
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
