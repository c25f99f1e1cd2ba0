#include "dm/object_tree/tree_read_thread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "expansion/line_cutter.h"

namespace velkaro::dm {

TreeReadThread::TreeReadThread(TreeReader& reader) : reader_(reader) {
  // Left unwritten here: the walk writes the first, the thread the others.
  for (Batch& batch : batches_) {
    batch.text = std::make_unique_for_overwrite<char[]>(kBatchText);
    batch.events = std::make_unique_for_overwrite<std::uint64_t[]>(kBatchEvents);
  }
  empty_.reserve(kBatches);
  thread_ = std::thread([this] {
    Prepare();
    ReadBatches();
  });
}

void TreeReadThread::Prepare() {
  for (std::size_t i = 1; i < kBatches; ++i) {
    std::memset(batches_[i].text.get(), 0, kBatchText);
    std::memset(batches_[i].events.get(), 0, kBatchEvents * sizeof(std::uint64_t));
    {
      const std::lock_guard lock(mutex_);
      if (no_more_) return;
      empty_.push_back(i);
    }
    room_.notify_one();
  }
}

void TreeReadThread::Clear() {
  EndStretch();
  files_.clear();
  Innermost({});
  Add(Kind::kClear, 0);
}

void TreeReadThread::ReadAnew(std::string_view line) {
  EndStretch();
  const char* const start = line.data();
  const char* const end = start + line.size();
  const std::less_equal<const char*> not_after;
  if (line.size() <= kBatchText && content_begin_ != content_end_ &&
      not_after(content_begin_, start) && not_after(end, content_end_)) {
    if (line.size() > Room()) Hand();
    stretch_begin_ = start;
    stretch_end_ = end;
    stretch_limit_ = start + std::min<std::size_t>(content_end_ - start, Room());
    stretch_last_empty_ = line.empty();
    return;
  }
  Add(Kind::kRead, Put(line));
}

void TreeReadThread::EndStretch() {
  if (stretch_begin_ == nullptr) return;
  Batch& batch = batches_[filling_];
  const auto length = static_cast<std::size_t>(stretch_end_ - stretch_begin_);
  std::memcpy(batch.text.get() + batch.text_size, stretch_begin_, length);
  batch.text_size += length;
  stretch_begin_ = stretch_end_ = stretch_limit_ = nullptr;
  Add(Kind::kReadStretch, std::uint64_t{length} << 1 | (stretch_last_empty_ ? 1 : 0));
}

std::uint64_t TreeReadThread::Put(std::string_view text) {
  if (text.size() > Room() && batches_[filling_].event_count > 0) Hand();
  Batch& batch = batches_[filling_];
  if (text.size() <= Room()) {
    if (!text.empty()) std::memcpy(batch.text.get() + batch.text_size, text.data(), text.size());
    batch.text_size += text.size();
    return std::uint64_t{text.size()} << 1;
  }
  batch.spilled.assign(text);
  return std::uint64_t{text.size()} << 1 | 1;
}

void TreeReadThread::Innermost(std::string_view content) {
  content_begin_ = content.data();
  content_end_ = content.data() + content.size();
}

void TreeReadThread::FileBegins(std::string_view full_path, std::string_view content) {
  EndStretch();
  files_.push_back(content);
  Innermost(content);
  Add(Kind::kFileBegins, Put(full_path));
}

void TreeReadThread::FileEnds() {
  EndStretch();
  if (!files_.empty()) files_.pop_back();
  Innermost(files_.empty() ? std::string_view() : files_.back());
  Add(Kind::kFileEnds, 0);
}

void TreeReadThread::RunFails() {
  EndStretch();
  files_.clear();
  Innermost({});
}

void TreeReadThread::Add(Kind kind, std::uint64_t value) {
  Batch& batch = batches_[filling_];
  batch.events[batch.event_count++] = value << kKindBits | static_cast<std::uint64_t>(kind);
  if (batch.event_count == kBatchEvents || !batch.spilled.empty()) Hand();
}

void TreeReadThread::Hand() {
  std::unique_lock lock(mutex_);
  queue_[(first_ + waiting_++) % kBatches] = filling_;
  work_.notify_one();
  room_.wait(lock, [this] { return !empty_.empty(); });
  filling_ = empty_.back();
  empty_.pop_back();
}

bool TreeReadThread::Finish() {
  if (!finished_) {
    EndStretch();
    finished_ = true;
    {
      const std::lock_guard lock(mutex_);
      // There is always room: the ring holds every batch there is.
      queue_[(first_ + waiting_++) % kBatches] = filling_;
      no_more_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  return !failed_;
}

void TreeReadThread::ReadBatches() {
  std::size_t read = kBatches;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (read != kBatches) empty_.push_back(read);
      work_.wait(lock, [this] { return waiting_ > 0 || no_more_; });
      if (waiting_ == 0) return;
      read = queue_[first_];
      first_ = (first_ + 1) % kBatches;
      --waiting_;
    }
    room_.notify_one();
    Batch& batch = batches_[read];
    // After a failure the batches are still taken, so that the walk never
    // waits for room, but no longer read.
    if (!failed_) ReadBatch(batch);
    batch.text_size = 0;
    batch.event_count = 0;
    // A spilled text is a long line's: its room goes with it.
    if (!batch.spilled.empty()) std::string().swap(batch.spilled);
  }
}

void TreeReadThread::ReadBatch(Batch& batch) {
  try {
    std::size_t at = 0;
    // The scan may read on past a line to the end of the batch's text.
    const char* const text = batch.text.get();
    const char* const text_end = text + batch.text_size;
    const auto text_of = [&](std::uint64_t value) {
      const std::size_t length = value >> 1;
      if ((value & 1) != 0) return std::string_view(batch.spilled);
      const std::string_view piece(text + at, length);
      at += length;
      return piece;
    };
    for (std::size_t i = 0; i < batch.event_count; ++i) {
      const std::uint64_t event = batch.events[i];
      const std::uint64_t value = event >> kKindBits;
      switch (static_cast<Kind>(event & ((1U << kKindBits) - 1))) {
        case Kind::kClear:
          reader_.Clear();
          break;
        case Kind::kRead: {
          const std::string_view line = text_of(value);
          reader_.Read(line, (value & 1) != 0 ? line.data() + line.size() : text_end);
          break;
        }
        case Kind::kReadStretch: {
          const std::string_view stretch(text + at, value >> 1);
          at += stretch.size();
          LineCutter lines(stretch);
          for (std::string_view line; lines.Next(line);) reader_.Read(line, text_end);
          if ((value & 1) != 0) reader_.Read(stretch.substr(stretch.size()), text_end);
          break;
        }
        case Kind::kFileBegins:
          reader_.FileBegins(text_of(value), {});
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
