// Shared pieces of the window tests: boxes that record instead of blocking,
// project files in a temporary folder, and the code view's stored text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error_report.h"
#include "walk_targets.h"

namespace velkaro {

class ScintillaCodeView;

namespace testing {

class RecordingMessages : public MessageBox {
 public:
  void Show(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

class RecordingErrors : public ErrorReport {
 public:
  void Report(std::string_view text) override { reported.emplace_back(text); }
  std::vector<std::string> reported;
};

// A temporary folder to write small projects into, removed with the object.
// Paths are byte strings and need not decode.
class ProjectTree {
 public:
  ProjectTree();
  ProjectTree(const ProjectTree&) = delete;
  ProjectTree& operator=(const ProjectTree&) = delete;
  ~ProjectTree();
  // The folder, ending with a slash.
  std::string Folder() const;
  std::string Path(std::string_view relative) const { return Folder() + std::string(relative); }
  // Writes the file, making the folders it needs, and gives its path.
  std::string Write(std::string_view relative, std::string_view content) const;

 private:
  std::string folder_;
};

// The bytes the editor stores, exactly.
std::string StoredText(const ScintillaCodeView& view);

// Makes the folder the current directory until the object goes.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& folder);
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory();

 private:
  std::string saved_;
};

}  // namespace testing
}  // namespace velkaro
