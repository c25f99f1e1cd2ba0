// What the window does with where a run's lines come from: it records them
// in the text's origin table, each file by its real path (as the disk spells
// it, so that "path:line" opens in an editor as it stands), and shows each file's lines by that
// file's own rule, UTF-8 where the bytes the walk shows of it are valid UTF-8 and Windows-1252
// otherwise, as includes nest and return.
#pragma once

#include <vector>

#include "expansion/file_system.h"
#include "expansion/walk_targets.h"
#include "window/code_view/code_text.h"

namespace velkaro {

// Lives for one run; the text and the run's file system must outlive it.
class RunOrigins : public LineOrigins {
 public:
  RunOrigins(CodeText& text, FileSystem& fs) : text_(text), fs_(fs) {}

  void FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                  std::string_view content) override;
  void LinesFrom(std::size_t line) override;
  void FileEnds() override;

 private:
  CodeText& text_;
  FileSystem& fs_;
  // The rule of each file being walked, the innermost last.
  std::vector<ShownAs> rules_;
};

}  // namespace velkaro
