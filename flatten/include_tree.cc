#include "flatten/include_tree.h"

#include <string>

namespace velkaro {

void IncludeTree::FileLookedUp(std::size_t entry, std::size_t depth,
                               std::optional<std::string_view> full_path) {
  std::string line(2 * depth, ' ');
  line.append(files_.At(entry)).append("\t");
  line.append(full_path ? fs_.RealPath(*full_path) : "(not found)");
  out_.WriteLine(line);
}

}  // namespace velkaro
