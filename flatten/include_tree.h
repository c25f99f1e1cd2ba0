// The include tree that --tree prints in place of the code, the way a
// compiler shows the nesting of its headers.
#pragma once

#include <cstddef>
#include <string_view>

#include "expansion/file_system.h"
#include "expansion/walk_targets.h"
#include "flatten/output_stream.h"

namespace velkaro {

// One line per list entry in walk order, written as each file begins: two
// spaces per level of nesting, the entry as the list holds it, a tab, and
// the real path of the file found.
class IncludeTree : public LineOrigins {
 public:
  IncludeTree(const FileList& files, FileSystem& fs, OutputStream& out)
      : files_(files), fs_(fs), out_(out) {}

  void FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                  std::string_view content) override;
  void LinesFrom(std::size_t) override {}
  void FileEnds() override { --open_files_; }

  // After an error ended the run: the line of the entry whose file the walk
  // could not begin, with "(not found)" in place of a path.
  void RunEnded();

 private:
  void WriteLine(std::size_t entry, std::size_t depth, std::string_view found);

  const FileList& files_;
  FileSystem& fs_;
  OutputStream& out_;
  // Files begun and not yet ended: the depth of the next include.
  std::size_t open_files_ = 0;
  std::size_t next_root_ = 0;
};

}  // namespace velkaro
