// The include tree that --tree prints in place of the code, the way a
// compiler shows the nesting of its headers.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "expansion/file_system.h"
#include "expansion/walk_targets.h"
#include "flatten/output_stream.h"

namespace velkaro {

// One line per list entry in walk order, written as the walk looks its file
// up: two spaces per level of nesting, the entry as the list holds it, a tab,
// and the real path of the file found, or "(not found)". An include the
// compiler's reading does not follow, its file read already, has its line
// too, with "(already read)".
class IncludeTree : public LineOrigins {
 public:
  IncludeTree(const FileList& files, FileSystem& fs, OutputStream& out)
      : files_(files), fs_(fs), out_(out) {}

  void FileLookedUp(std::size_t entry, std::size_t depth,
                    std::optional<std::string_view> full_path) override;
  void FileBegins(std::size_t, std::size_t, std::string_view, std::string_view) override {}
  void LinesFrom(std::size_t) override {}
  void FileEnds() override {}
  void IncludeRefused(std::string_view name, std::size_t depth) override;

 private:
  void Write(std::size_t depth, std::string_view name, std::string_view found);

  const FileList& files_;
  FileSystem& fs_;
  OutputStream& out_;
};

}  // namespace velkaro
