// The prefix --origins puts before each code line: where the line came from,
// "path:line:", the path as the disk spells it, so that an editor opens it as
// it stands and grep's output reads the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/file_system.h"
#include "expansion/walk_targets.h"

namespace velkaro {

class OriginPrefix : public LineOrigins {
 public:
  explicit OriginPrefix(FileSystem& fs) : fs_(fs) {}

  void FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                  std::string_view content) override;
  void LinesFrom(std::size_t line) override;
  void FileEnds() override;

  // "path:line:" of the code line that comes next; it then counts as taken.
  std::string_view Take();

 private:
  struct File {
    std::string real_path;
    std::size_t next_line;
  };

  FileSystem& fs_;
  // The files being walked, the innermost last.
  std::vector<File> open_;
  std::string prefix_;
};

}  // namespace velkaro
