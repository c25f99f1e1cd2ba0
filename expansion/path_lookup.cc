#include "expansion/path_lookup.h"

namespace velkaro {

std::string ExtractFolder(std::string_view path, MessageSink& messages) {
  const auto last = path.find_last_of("\\/");
  if (last == std::string_view::npos) {
    messages.Show(kPathErrorMessage);
    return {};
  }
  return std::string(path.substr(0, last + 1));
}

std::optional<std::string> LocateFile(std::string_view path, std::string_view folder,
                                      MessageSink& messages, FileSystem& fs) {
  std::string current(folder);
  std::string joined;
  for (;;) {
    if (fs.IsFile(path)) return std::string(path);
    joined.assign(current).append(path);
    if (fs.IsFile(joined)) return joined;
    // Up one level: drop the folder's trailing separator and take the folder
    // of what remains. An empty folder has no parent at all.
    std::string_view up(current);
    if (!up.empty()) up.remove_suffix(1);
    current = ExtractFolder(up, messages);
    if (current.empty()) return std::nullopt;
  }
}

}  // namespace velkaro
