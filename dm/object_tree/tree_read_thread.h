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
#include <deque>
#include <functional>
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

  // As TreeReader's. A file's content is copied whole as it begins, where
  // it is not huge, and its lines are handed over as where they are in it,
  // each run of lines that follow one another there as one stretch, which
  // the thread cuts into lines again as the walk did; other lines are
  // copied one by one. Nothing is handed over after Finish().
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

  // Hands over what is left and waits until the tree has read it. True when
  // the tree read every line (false: it ran out of memory). Once is enough:
  // later calls give the same answer.
  bool Finish();

  // The batches made so far: the thread hands each back once read, to be
  // filled again, so that they stay few however long the run.
  std::size_t BatchesMade() const { return batches_made_; }

 private:
  enum class Kind : std::uint8_t {
    kClear,
    // A line copied into the batch's text.
    kRead,
    // Lines of the innermost file's content that follow one another there:
    // where the stretch starts, its length, and whether its last line is
    // empty, which cutting it again would not give.
    kReadInFile,
    kFileBegins,
    kLinesFrom,
    kFileEnds,
  };
  // An event is its kind in the low bits and its value above them: the
  // text's length in the batch's text, the line number, or a stretch's
  // place in its file's content, its start above its length above the bit.
  static constexpr int kKindBits = 3;
  static constexpr int kLengthBits = 21;
  struct Batch {
    std::string text;
    std::vector<std::uint64_t> events;
    // The contents of the files that begin in the batch, in order.
    std::vector<std::string> contents;
  };
  // The most batches waiting for the thread; the walk waits for room beyond.
  static constexpr std::size_t kMostWaiting = 16;

  void Add(Kind kind, std::uint64_t value);
  // Most lines follow the stretch's last in its file: where one line end,
  // as the walk cuts them, is all that lies between (a byte, or a CR LF;
  // two other bytes end a hidden empty line between).
  bool FollowsStretch(std::string_view line) const {
    const char* const start = line.data();
    const std::uintptr_t gap =
        reinterpret_cast<std::uintptr_t>(start) - reinterpret_cast<std::uintptr_t>(stretch_end_);
    return stretch_begin_ != nullptr &&
           std::less_equal<const char*>()(start + line.size(), content_end_) &&
           (gap == 1 || (gap == 2 && stretch_end_[0] == '\r' && stretch_end_[1] == '\n'));
  }
  // Any other line: the start of a stretch where it lies in its file's
  // content, else copied.
  void ReadAnew(std::string_view line);
  // Hands over the stretch of lines being gathered, if any.
  void EndStretch();
  // The content of the innermost file open from now on.
  void Innermost(std::string_view content);
  // Queues the batch being filled and takes an empty one in its place.
  void Hand();
  // A read batch back to be filled again, unless a long line made it large.
  void TakeBack(Batch& batch);
  void ReadBatches();
  void ReadBatch(Batch& batch);
  // The copy of the innermost file's content, which the tree is done with.
  void DoneWithContent();

  TreeReader& reader_;
  Batch filling_;
  // The bytes of the contents in the batch being filled.
  std::size_t content_bytes_ = 0;
  // The walk's contents of the files open, the innermost last; empty for a
  // file whose lines are copied one by one.
  std::vector<std::string_view> files_;
  // The innermost's, which every line is looked for in.
  const char* content_begin_ = nullptr;
  const char* content_end_ = nullptr;
  // The stretch of its lines being gathered: from its first line's start to
  // its last line's end; null when none is.
  const char* stretch_begin_ = nullptr;
  const char* stretch_end_ = nullptr;
  bool stretch_last_empty_ = false;
  // Copies the thread is done with, to copy contents into again, so that
  // the walk seldom allocates one.
  std::vector<std::string> spare_contents_;
  std::size_t batches_made_ = 0;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  // A ring of the batches waiting for the thread: nothing is allocated to
  // queue one, so that Finish() never throws.
  std::array<Batch, kMostWaiting> queue_;
  std::size_t first_ = 0;
  std::size_t waiting_ = 0;
  // Read batches, to be filled again; never more than were made.
  std::vector<Batch> empty_;
  // The copies of contents the thread is done with, on their way back.
  std::vector<std::string> read_contents_;
  bool no_more_ = false;

  // The thread's own until it ends: the copies of the contents of the files
  // open, as the tree reads them, the innermost last.
  // A deque, as the reader keeps views of them: a short one moved would
  // move its bytes.
  std::deque<std::string> open_contents_;
  // Those it is done with since it last took a batch.
  std::vector<std::string> done_contents_;
  bool failed_ = false;
  // The walk's.
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace velkaro::dm
