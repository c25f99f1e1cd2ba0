// The object tree fed as the walk's targets, in the walk's one pass: each
// passes every call on to the target it stands before and reads it on the
// way, into a TreeReader in place or a TreeReadThread that reads it on a
// thread of its own.
#pragma once

#include <optional>
#include <string_view>

#include "dm/object_tree/tree_read_thread.h"
#include "dm/object_tree/tree_reader.h"
#include "expansion/walk_targets.h"

namespace velkaro::dm {

template <class Reader>
class TreeCodeViewOf : public CodeView {
 public:
  TreeCodeViewOf(CodeView& shown, Reader& reader) : shown_(shown), reader_(reader) {}
  void Clear() override {
    shown_.Clear();
    reader_.Clear();
  }
  void Append(std::string_view line) override {
    shown_.Append(line);
    reader_.Read(line);
  }
  std::size_t LineCount() const override { return shown_.LineCount(); }
  std::size_t ByteCount() const override { return shown_.ByteCount(); }

 private:
  CodeView& shown_;
  Reader& reader_;
};

// `recorded` may be null: the run records no origins of its own.
template <class Reader>
class TreeLineOriginsOf : public LineOrigins {
 public:
  TreeLineOriginsOf(LineOrigins* recorded, Reader& reader) : recorded_(recorded), reader_(reader) {}
  void FileLookedUp(std::size_t entry, std::size_t depth,
                    std::optional<std::string_view> full_path) override {
    if (recorded_) recorded_->FileLookedUp(entry, depth, full_path);
  }
  void FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                  std::string_view content) override {
    if (recorded_) recorded_->FileBegins(entry, depth, full_path, content);
    reader_.FileBegins(full_path, content);
  }
  void LinesFrom(std::size_t line) override {
    if (recorded_) recorded_->LinesFrom(line);
    reader_.LinesFrom(line);
  }
  void FileEnds() override {
    if (recorded_) recorded_->FileEnds();
    reader_.FileEnds();
  }
  void RunFails() override {
    if (recorded_) recorded_->RunFails();
    // A reader in place keeps nothing of the contents past their lines.
    if constexpr (requires { reader_.RunFails(); }) reader_.RunFails();
  }

 private:
  LineOrigins* recorded_;
  Reader& reader_;
};

using TreeCodeView = TreeCodeViewOf<TreeReader>;
using TreeLineOrigins = TreeLineOriginsOf<TreeReader>;

}  // namespace velkaro::dm
