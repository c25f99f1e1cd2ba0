#include "dm/object_tree/tree_read_thread.h"

#include <functional>
#include <new>
#include <utility>

#include "expansion/line_cutter.h"

namespace velkaro::dm {
namespace {

// A batch is handed over once it holds this much: large enough that the
// lock is seldom taken, small enough that the batches in use stay in the
// processors' caches and the thread starts early.
constexpr std::size_t kBatchBytes = std::size_t{128} << 10;
constexpr std::size_t kBatchEvents = std::size_t{8} << 10;
// A file's content larger than this is not copied whole, so that a huge
// file is not held twice.
constexpr std::size_t kMostContentBytes = kBatchBytes;
// The most copies of contents kept to be filled again, each at most this
// large.
constexpr std::size_t kMostSpareContents = 8;
constexpr std::size_t kMostSpareBytes = kBatchBytes / 4;

}  // namespace

TreeReadThread::TreeReadThread(TreeReader& reader) : reader_(reader) {
  // Every batch there is, at most, waits, is read or is filled: taking one
  // back never allocates.
  empty_.reserve(kMostWaiting + 2);
  // Nor handing copies back: they move by swaps and within these bounds.
  spare_contents_.reserve(kMostSpareContents);
  read_contents_.reserve(kMostSpareContents);
  done_contents_.reserve(kMostSpareContents);
  filling_.text.reserve(kBatchBytes);
  filling_.events.reserve(kBatchEvents);
  batches_made_ = 1;
  thread_ = std::thread([this] { ReadBatches(); });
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
  if (content_begin_ != content_end_ && not_after(content_begin_, start) &&
      not_after(end, content_end_)) {
    stretch_begin_ = start;
    stretch_end_ = end;
    stretch_last_empty_ = line.empty();
    return;
  }
  if (!filling_.events.empty() && filling_.text.size() + line.size() > kBatchBytes) Hand();
  filling_.text.append(line);
  Add(Kind::kRead, line.size());
}

void TreeReadThread::EndStretch() {
  if (stretch_begin_ == nullptr) return;
  // Its bytes only: the walk may have let the content go by now (a file's
  // end, a run ended by an error). Cut again, they lack a last line that is
  // empty, which a bit brings back.
  const auto start = static_cast<std::uint64_t>(stretch_begin_ - content_begin_);
  const auto length = static_cast<std::uint64_t>(stretch_end_ - stretch_begin_);
  stretch_begin_ = stretch_end_ = nullptr;
  Add(Kind::kReadInFile, (start << kLengthBits | length) << 1 | (stretch_last_empty_ ? 1 : 0));
}

void TreeReadThread::Innermost(std::string_view content) {
  content_begin_ = content.data();
  content_end_ = content.data() + content.size();
}

void TreeReadThread::FileBegins(std::string_view full_path, std::string_view content) {
  EndStretch();
  // A huge file is not copied whole: its lines are, as they come.
  if (content.size() > kMostContentBytes) content = {};
  if (!filling_.events.empty() &&
      filling_.text.size() + content_bytes_ + content.size() > kBatchBytes)
    Hand();
  std::string copy;
  if (!spare_contents_.empty()) {
    copy = std::move(spare_contents_.back());
    spare_contents_.pop_back();
  }
  copy.assign(content);
  filling_.contents.push_back(std::move(copy));
  content_bytes_ += content.size();
  files_.push_back(content);
  Innermost(content);
  filling_.text.append(full_path);
  Add(Kind::kFileBegins, full_path.size());
}

void TreeReadThread::FileEnds() {
  EndStretch();
  if (!files_.empty()) files_.pop_back();
  Innermost(files_.empty() ? std::string_view() : files_.back());
  Add(Kind::kFileEnds, 0);
}

void TreeReadThread::Add(Kind kind, std::uint64_t value) {
  filling_.events.push_back(value << kKindBits | static_cast<std::uint64_t>(kind));
  if (filling_.events.size() == kBatchEvents ||
      filling_.text.size() + content_bytes_ >= kBatchBytes)
    Hand();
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
    if (spare_contents_.empty()) std::swap(spare_contents_, read_contents_);
  }
  work_.notify_one();
  // A batch never filled has no room for events yet.
  if (next.events.capacity() == 0) {
    next.text.reserve(kBatchBytes);
    next.events.reserve(kBatchEvents);
    ++batches_made_;
  }
  filling_ = std::move(next);
  content_bytes_ = 0;
}

bool TreeReadThread::Finish() {
  if (!finished_) {
    EndStretch();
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
  batch.contents.clear();
  empty_.push_back(std::move(batch));
}

void TreeReadThread::ReadBatches() {
  Batch batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (batch.events.capacity() != 0) TakeBack(batch);
      while (!done_contents_.empty() && read_contents_.size() < kMostSpareContents) {
        read_contents_.push_back(std::move(done_contents_.back()));
        done_contents_.pop_back();
      }
      done_contents_.clear();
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

void TreeReadThread::ReadBatch(Batch& batch) {
  try {
    std::size_t at = 0;
    std::size_t next_content = 0;
    const std::string_view text = batch.text;
    for (const std::uint64_t event : batch.events) {
      const std::uint64_t value = event >> kKindBits;
      switch (static_cast<Kind>(event & ((1U << kKindBits) - 1))) {
        case Kind::kClear:
          open_contents_.clear();
          reader_.Clear();
          break;
        case Kind::kRead:
          reader_.Read(text.substr(at, value));
          at += value;
          break;
        case Kind::kReadInFile: {
          const std::string_view stretch =
              std::string_view(open_contents_.back())
                  .substr(value >> (kLengthBits + 1), value >> 1 & ((1U << kLengthBits) - 1));
          LineCutter lines(stretch);
          for (std::string_view line; lines.Next(line);) reader_.Read(line);
          if ((value & 1) != 0) reader_.Read(stretch.substr(stretch.size()));
          break;
        }
        case Kind::kFileBegins:
          open_contents_.push_back(std::move(batch.contents[next_content++]));
          reader_.FileBegins(text.substr(at, value), open_contents_.back());
          at += value;
          break;
        case Kind::kLinesFrom:
          reader_.LinesFrom(value);
          break;
        case Kind::kFileEnds:
          reader_.FileEnds();
          DoneWithContent();
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The run goes on without its tree, whose answers stay off.
    failed_ = true;
  }
}

void TreeReadThread::DoneWithContent() {
  if (open_contents_.empty()) return;
  std::string& done = open_contents_.back();
  if (done_contents_.size() < kMostSpareContents && done.capacity() <= kMostSpareBytes)
    done_contents_.push_back(std::move(done));
  open_contents_.pop_back();
}

}  // namespace velkaro::dm
