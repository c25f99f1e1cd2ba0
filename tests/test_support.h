// Shared pieces of the expansion tests: targets that record what a run did,
// and a temporary folder to build small project trees in.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/entry_list.h"
#include "expansion/walk_targets.h"

namespace velkaro::test {

// The counts a status bar would show at one progress call.
struct Counts {
  std::size_t lines;
  std::size_t bytes;
  std::size_t files;
  bool operator==(const Counts&) const = default;
};

class RecordingCodeView : public CodeView {
 public:
  void Clear() override {
    lines.clear();
    bytes_ = 0;
  }
  void Append(std::string_view line) override {
    lines.emplace_back(line);
    bytes_ += line.size() + 2;
  }
  std::size_t LineCount() const override { return lines.size(); }
  std::size_t ByteCount() const override { return bytes_; }

  std::vector<std::string> lines;

 private:
  std::size_t bytes_ = 0;
};

class RecordingMessages : public MessageSink {
 public:
  void Show(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

// Everything one run writes to, with every progress call's counts.
class Recorder : public ProgressHook {
 public:
  void Progress() override {
    progress.push_back({code.LineCount(), code.ByteCount(), files.Count()});
  }
  WalkTargets Targets() { return {code, files, *this, messages}; }

  RecordingCodeView code;
  EntryList files;
  RecordingMessages messages;
  std::vector<Counts> progress;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempTree {
 public:
  TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree();

  const std::filesystem::path& root() const { return root_; }
  // The root folder's path text with a trailing slash.
  std::string Folder() const { return root_.string() + "/"; }
  std::string Path(std::string_view relative) const { return Folder() + std::string(relative); }
  // The path in the system's own spelling, with its separators throughout:
  // the real path a run names the file by.
  std::string Native(std::string_view relative) const;
  // Writes the bytes to the file at the relative path, making its folders.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

// Changes the current directory for the object's life.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& path);
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory();

 private:
  std::filesystem::path previous_;
};

}  // namespace velkaro::test
