#include "flatten/include_tree.h"

#include <string>

namespace velkaro {

void IncludeTree::FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                             std::string_view) {
  WriteLine(entry, depth, fs_.RealPath(full_path));
  if (depth == 0) next_root_ = entry + 1;
  ++open_files_;
}

void IncludeTree::RunEnded() {
  // Inside a file, the run ends on the include just appended; between files,
  // on the next root entry.
  if (open_files_ > 0) {
    WriteLine(files_.Count() - 1, open_files_, "(not found)");
  } else if (next_root_ < files_.Count()) {
    WriteLine(next_root_, 0, "(not found)");
  }
}

void IncludeTree::WriteLine(std::size_t entry, std::size_t depth, std::string_view found) {
  std::string line(2 * depth, ' ');
  line.append(files_.At(entry)).append("\t").append(found);
  out_.WriteLine(line);
}

}  // namespace velkaro
