#include "dm/object_tree/tree_read_thread.h"

#include <new>
#include <utility>

namespace velkaro::dm {
namespace {

// A batch is handed over once it holds this much: large enough that the
// lock is seldom taken, small enough that the batches in use stay in the
// processors' caches and the thread starts early.
constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kBatchEvents = 16 * 1024;

}  // namespace

TreeReadThread::TreeReadThread(TreeReader& reader) : reader_(reader) {
  // Every batch there is, at most, waits, is read or is filled: taking one
  // back never allocates.
  empty_.reserve(kMostWaiting + 2);
  filling_.text.reserve(kBatchBytes);
  filling_.events.reserve(kBatchEvents);
  batches_made_ = 1;
  thread_ = std::thread([this] { ReadBatches(); });
}

void TreeReadThread::Add(Kind kind, std::size_t value, std::string_view text) {
  if (filling_.events.size() == kBatchEvents ||
      (!filling_.events.empty() && filling_.text.size() + text.size() > kBatchBytes))
    Hand();
  filling_.text.append(text);
  filling_.events.push_back(std::uint64_t{value} << kKindBits | static_cast<std::uint64_t>(kind));
}

void TreeReadThread::Hand() {
  Batch next;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return waiting_ < kMostWaiting; });
    queue_[(first_ + waiting_++) % kMostWaiting] = std::move(filling_);
    if (!empty_.empty()) {
      next = std::move(empty_.back());
      empty_.pop_back();
    }
  }
  work_.notify_one();
  // A batch never filled has no room for events yet.
  if (next.events.capacity() == 0) {
    next.text.reserve(kBatchBytes);
    next.events.reserve(kBatchEvents);
    ++batches_made_;
  }
  filling_ = std::move(next);
}

bool TreeReadThread::Finish() {
  if (!finished_) {
    finished_ = true;
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return waiting_ < kMostWaiting; });
      queue_[(first_ + waiting_++) % kMostWaiting] = std::move(filling_);
      no_more_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  return !failed_;
}

void TreeReadThread::TakeBack(Batch& batch) {
  // A batch a long line made large goes: the next is made of the usual size.
  if (batch.text.capacity() > 2 * kBatchBytes || batch.events.capacity() > kBatchEvents) return;
  batch.text.clear();
  batch.events.clear();
  empty_.push_back(std::move(batch));
}

void TreeReadThread::ReadBatches() {
  Batch batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (batch.events.capacity() != 0) TakeBack(batch);
      work_.wait(lock, [this] { return waiting_ > 0 || no_more_; });
      if (waiting_ == 0) return;
      batch = std::move(queue_[first_]);
      first_ = (first_ + 1) % kMostWaiting;
      --waiting_;
    }
    room_.notify_one();
    // After a failure the batches are still taken, so that the walk never
    // waits for room, but no longer read.
    if (!failed_) ReadBatch(batch);
  }
}

void TreeReadThread::ReadBatch(const Batch& batch) {
  try {
    std::size_t at = 0;
    const std::string_view text = batch.text;
    for (const std::uint64_t event : batch.events) {
      const std::size_t value = event >> kKindBits;
      switch (static_cast<Kind>(event & ((1U << kKindBits) - 1))) {
        case Kind::kClear:
          reader_.Clear();
          break;
        case Kind::kRead:
          reader_.Read(text.substr(at, value));
          at += value;
          break;
        case Kind::kFileBegins:
          reader_.FileBegins(text.substr(at, value), {});
          at += value;
          break;
        case Kind::kLinesFrom:
          reader_.LinesFrom(value);
          break;
        case Kind::kFileEnds:
          reader_.FileEnds();
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The run goes on without its tree, whose answers stay off.
    failed_ = true;
  }
}

}  // namespace velkaro::dm
