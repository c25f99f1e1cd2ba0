// The four things a run of the include walk writes to. The window, the
// command-line flattener and the tests each supply their own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velkaro {

// The flattened text: an ordered list of lines. Every line counts as followed
// by a two-character line break (CR LF), so ByteCount() is the sum over the
// lines of their length plus 2. Both counts must cost O(1): the walk asks for
// them after every line.
class CodeView {
 public:
  virtual ~CodeView() = default;
  virtual void Clear() = 0;
  virtual void Append(std::string_view line) = 0;
  virtual std::size_t LineCount() const = 0;
  virtual std::size_t ByteCount() const = 0;
};

// The list of root files and followed names. Entries are byte strings kept
// exactly as written; they are never sorted, removed or de-duplicated.
class FileList {
 public:
  virtual ~FileList() = default;
  virtual void Append(std::string_view entry) = 0;
  virtual std::size_t Count() const = 0;
  virtual std::string At(std::size_t index) const = 0;
};

// Called after every line that reached the code view and after every
// followed include once its file has been walked.
class ProgressHook {
 public:
  virtual ~ProgressHook() = default;
  virtual void Progress() = 0;
};

// A modal box with one text and a single OK button; returns once closed.
// (Not called MessageBox: the Windows headers define that name as a macro.)
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(std::string_view text) = 0;
};

// What a run writes to. The run only borrows the four: each must outlive it.
struct WalkTargets {
  CodeView& code;
  FileList& files;
  ProgressHook& progress;
  MessageSink& messages;
};

}  // namespace velkaro
