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

  // As TreeReader's, but that the file's content is not handed on: the
  // walk's, it is gone by the time the thread reads the lines, which are
  // read from their copies alone. Nothing is handed over after Finish().
  void Clear() { Add(Kind::kClear, 0, {}); }
  void Read(std::string_view line) { Add(Kind::kRead, line.size(), line); }
  void FileBegins(std::string_view full_path, std::string_view) {
    Add(Kind::kFileBegins, full_path.size(), full_path);
  }
  void LinesFrom(std::size_t line) { Add(Kind::kLinesFrom, line, {}); }
  void FileEnds() { Add(Kind::kFileEnds, 0, {}); }

  // Hands over what is left and waits until the tree has read it. True when
  // the tree read every line (false: it ran out of memory). Once is enough:
  // later calls give the same answer.
  bool Finish();

  // The batches made so far: the thread hands each back once read, to be
  // filled again, so that they stay few however long the run.
  std::size_t BatchesMade() const { return batches_made_; }

 private:
  enum class Kind : std::uint8_t { kClear, kRead, kFileBegins, kLinesFrom, kFileEnds };
  // An event is its kind in the low bits and its value above them: the
  // text's length in the batch's text, or the line number.
  static constexpr int kKindBits = 3;
  struct Batch {
    std::string text;
    std::vector<std::uint64_t> events;
  };
  // The most batches waiting for the thread; the walk waits for room beyond.
  static constexpr std::size_t kMostWaiting = 16;

  // Adds an event and its text to the batch being filled.
  void Add(Kind kind, std::size_t value, std::string_view text);
  // Queues the batch being filled and takes an empty one in its place.
  void Hand();
  // A read batch back to be filled again, unless a long line made it large.
  void TakeBack(Batch& batch);
  void ReadBatches();
  void ReadBatch(const Batch& batch);

  TreeReader& reader_;
  Batch filling_;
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
  bool no_more_ = false;

  // The thread's own until it ends.
  bool failed_ = false;
  // The walk's.
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace velkaro::dm
