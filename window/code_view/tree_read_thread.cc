#include "window/code_view/tree_read_thread.h"

#include <new>
#include <utility>

namespace velkaro {
namespace {

// A batch is handed over once it holds this much: large enough that the
// lock is seldom taken, small enough that the thread starts early.
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchEvents = 16 * 1024;
// The walk waits once this many batches wait for the thread, so that a slow
// tree never holds a second copy of the whole text.
constexpr std::size_t kMostWaitingBatches = 16;

}  // namespace

TreeReadThread::TreeReadThread(dm::TreeReader& reader)
    : reader_(reader), thread_([this] { ReadBatches(); }) {}

void TreeReadThread::Read(std::string_view line) {
  batch_.text.append(line);
  Add(Kind::kRead, line.size());
}

void TreeReadThread::FileBegins(std::string_view full_path, std::string_view) {
  batch_.text.append(full_path);
  Add(Kind::kFileBegins, full_path.size());
}

void TreeReadThread::Add(Kind kind, std::size_t value) {
  batch_.events.push_back({kind, value});
  if (batch_.text.size() >= kBatchBytes || batch_.events.size() >= kBatchEvents)
    Hand(std::exchange(batch_, {}));
}

void TreeReadThread::Hand(Batch batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kMostWaitingBatches; });
  queue_.push_back(std::move(batch));
  changed_.notify_all();
}

bool TreeReadThread::Finish() {
  if (!finished_) {
    finished_ = true;
    Hand(std::exchange(batch_, {}));
    {
      const std::lock_guard lock(mutex_);
      no_more_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  return !failed_;
}

void TreeReadThread::ReadBatches() {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || no_more_; });
      if (queue_.empty()) return;
      batch = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
    if (failed_) continue;
    try {
      std::size_t at = 0;
      const std::string_view text = batch.text;
      for (const Event& event : batch.events) {
        switch (event.kind) {
          case Kind::kClear:
            reader_.Clear();
            break;
          case Kind::kRead:
            reader_.Read(text.substr(at, event.value));
            at += event.value;
            break;
          case Kind::kFileBegins:
            reader_.FileBegins(text.substr(at, event.value), {});
            at += event.value;
            break;
          case Kind::kLinesFrom:
            reader_.LinesFrom(event.value);
            break;
          case Kind::kFileEnds:
            reader_.FileEnds();
            break;
        }
      }
    } catch (const std::bad_alloc&) {
      // The run goes on without its tree; its answers stay off.
      failed_ = true;
    }
  }
}

}  // namespace velkaro
