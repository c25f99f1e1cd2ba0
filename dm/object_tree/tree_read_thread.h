// Reads a run's object tree on a thread of its own, fed in the walk's one
// pass: the run hands over each line and each change of file as the walk
// makes them, in batches, and the thread reads them into the tree while the
// walk goes on, so that the tree costs the walk little more than a copy of
// its lines.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dm/object_tree/tree_reader.h"

namespace velkaro::dm {

// The reader is the thread's alone until Finish() returns, and must outlive it.
class TreeReadThread {
 public:
  explicit TreeReadThread(TreeReader& reader);
  TreeReadThread(const TreeReadThread&) = delete;
  TreeReadThread& operator=(const TreeReadThread&) = delete;
  ~TreeReadThread() { Finish(); }

  // As TreeReader's. Each run of lines that follow one another in the
  // innermost file's content is copied into a batch as one stretch of its
  // bytes, which the thread cuts into lines again as the walk did; any
  // other line is copied by itself. So a file's content given to
  // FileBegins() must live until its FileEnds(), or until RunFails().
  // Nothing is handed over after Finish().
  void Clear();
  void Read(std::string_view line) {
    if (FollowsStretch(line)) {
      stretch_end_ = line.data() + line.size();
      stretch_last_empty_ = line.empty();
    } else {
      ReadAnew(line);
    }
  }
  void FileBegins(std::string_view full_path, std::string_view content);
  void LinesFrom(std::size_t line) {
    EndStretch();
    Add(Kind::kLinesFrom, line);
  }
  void FileEnds();
  // The run ends by an error: the contents of the files open go right
  // after this, without their FileEnds().
  void RunFails();

  // Hands over what is left and waits until the tree has read it. True when
  // the tree read every line (false: it ran out of memory). Once is enough:
  // later calls give the same answer.
  bool Finish();

 private:
  enum class Kind : std::uint8_t {
    kClear,
    // A line copied by itself.
    kRead,
    // Lines of a file that follow one another there, their bytes from the
    // first's start to the last's end; and whether the last is empty,
    // which cutting them again would not give.
    kReadStretch,
    kFileBegins,
    kLinesFrom,
    kFileEnds,
  };
  // An event is its kind in the low bits and its value above them: the line
  // number, or the length of its text in the batch's, above a bit: for a
  // stretch, whether its last line is empty; for any other text, whether it
  // is the batch's spilled text.
  static constexpr int kKindBits = 3;
  // The batches there are, each with room for this much text and this many
  // events. The thread writes all but the first once as it starts, before
  // the walk fills them, so that their page faults are the thread's, not
  // the walk's.
  static constexpr std::size_t kBatches = 16;
  static constexpr std::size_t kBatchText = std::size_t{128} << 10;
  static constexpr std::size_t kBatchEvents = std::size_t{8} << 10;
  struct Batch {
    std::unique_ptr<char[]> text;
    std::size_t text_size = 0;
    std::unique_ptr<std::uint64_t[]> events;
    std::size_t event_count = 0;
    // A text longer than a batch's room: the batch holds nothing after it.
    std::string spilled;
  };

  void Add(Kind kind, std::uint64_t value);
  // Copies a text into the batch being filled, or into a new one, and gives
  // the value of its event without the kind.
  std::uint64_t Put(std::string_view text);
  std::size_t Room() const { return kBatchText - batches_[filling_].text_size; }
  // Most lines follow the stretch's last in its file: where one line end,
  // as the walk cuts them, is all that lies between (a byte, or a CR LF;
  // two other bytes end a hidden empty line between), and the stretch
  // still fits the batch.
  bool FollowsStretch(std::string_view line) const {
    const char* const start = line.data();
    const std::uintptr_t gap =
        reinterpret_cast<std::uintptr_t>(start) - reinterpret_cast<std::uintptr_t>(stretch_end_);
    return stretch_begin_ != nullptr &&
           std::less_equal<const char*>()(start + line.size(), stretch_limit_) &&
           (gap == 1 || (gap == 2 && stretch_end_[0] == '\r' && stretch_end_[1] == '\n'));
  }
  // Any other line: the start of a stretch where it lies in its file's
  // content, else copied.
  void ReadAnew(std::string_view line);
  // Copies the stretch of lines being gathered, if any, into the batch.
  void EndStretch();
  // The content of the innermost file open from now on.
  void Innermost(std::string_view content);
  // Queues the batch being filled and takes an empty one in its place,
  // waiting for one to be read where none is.
  void Hand();
  // The thread's first work: the batches written once and made ready for
  // the walk, one by one, until the walk has finished.
  void Prepare();
  void ReadBatches();
  void ReadBatch(Batch& batch);

  TreeReader& reader_;
  std::array<Batch, kBatches> batches_;
  // The batch being filled.
  std::size_t filling_ = 0;
  // The walk's contents of the files open, the innermost last.
  std::vector<std::string_view> files_;
  // The innermost's, which every line is looked for in.
  const char* content_begin_ = nullptr;
  const char* content_end_ = nullptr;
  // The stretch of its lines being gathered: from its first line's start to
  // its last line's end, and how far it may reach (the content's end, or the
  // batch's room); null when none is.
  const char* stretch_begin_ = nullptr;
  const char* stretch_end_ = nullptr;
  const char* stretch_limit_ = nullptr;
  bool stretch_last_empty_ = false;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  // The batches waiting for the thread, in order, as a ring; and those read,
  // to be filled again. Fixed in size: handing over never allocates.
  std::array<std::size_t, kBatches> queue_{};
  std::size_t first_ = 0;
  std::size_t waiting_ = 0;
  std::vector<std::size_t> empty_;
  bool no_more_ = false;

  // The thread's own.
  bool failed_ = false;
  // The walk's.
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace velkaro::dm
