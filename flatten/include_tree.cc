#include "flatten/include_tree.h"

#include <string>

namespace velkaro {

void IncludeTree::FileLookedUp(std::size_t entry, std::size_t depth,
                               std::optional<std::string_view> full_path) {
  Write(depth, files_.At(entry), full_path ? fs_.RealPath(*full_path) : "(not found)");
}

void IncludeTree::IncludeRefused(std::string_view name, std::size_t depth) {
  Write(depth, name, "(already read)");
}

void IncludeTree::Write(std::size_t depth, std::string_view name, std::string_view found) {
  std::string line(2 * depth, ' ');
  line.append(name).append("\t").append(found);
  out_.WriteLine(line);
}

}  // namespace velkaro
