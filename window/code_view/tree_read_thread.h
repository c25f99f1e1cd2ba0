// Reads a run's object tree on a thread of its own, fed in the walk's one
// pass: the run hands over each line and each change of file as the walk
// makes them, in batches, and the thread reads them into the tree while the
// walk goes on, so that the tree costs the run little more than a copy of
// its lines.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dm/object_tree/tree_reader.h"

namespace velkaro {

// The reader is the thread's alone until Finish() returns, and must outlive it.
class TreeReadThread {
 public:
  explicit TreeReadThread(dm::TreeReader& reader);
  TreeReadThread(const TreeReadThread&) = delete;
  TreeReadThread& operator=(const TreeReadThread&) = delete;
  ~TreeReadThread() { Finish(); }

  // As dm::TreeReader's, but that the file's content is not handed on: the
  // walk's, it is gone by the time the thread reads the lines, which are
  // read from their copies alone.
  void Clear() { Add(Kind::kClear, 0); }
  void Read(std::string_view line);
  void FileBegins(std::string_view full_path, std::string_view content);
  void LinesFrom(std::size_t line) { Add(Kind::kLinesFrom, line); }
  void FileEnds() { Add(Kind::kFileEnds, 0); }

  // Hands over what is left and waits until the tree has read it. True when
  // the tree read every line (false: it ran out of memory).
  bool Finish();

 private:
  enum class Kind : std::uint8_t { kClear, kRead, kFileBegins, kLinesFrom, kFileEnds };
  struct Event {
    Kind kind;
    // The text's length in the batch's text, or the line number.
    std::size_t value;
  };
  struct Batch {
    std::string text;
    std::vector<Event> events;
  };

  void Add(Kind kind, std::size_t value);
  void Hand(Batch batch);
  void ReadBatches();

  dm::TreeReader& reader_;
  Batch batch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> queue_;
  bool no_more_ = false;
  bool failed_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace velkaro
