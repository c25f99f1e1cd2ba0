// The file system of a Linux machine, made to read projects written on a
// platform where both slashes separate folders and names ignore letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "expansion/file_system.h"

namespace velkaro {

// The path with every backslash turned into a slash, as the kernel wants it.
std::string NativePath(std::string_view path);

// Names are tried exactly first; where that fails, each component is matched
// ignoring ASCII letter case, and where several entries of a folder differ
// only by case, the first in byte order wins. Folder listings are cached for
// the object's life, so make one per run.
//
// ReadFile opens without blocking, takes a shared open-file-description read
// lock (so a process holding a write lock makes the open fail), reads the
// file whole and closes it before returning.
class PosixFileSystem : public FileSystem {
 public:
  bool IsFile(std::string_view path) override;
  FileContent ReadFile(std::string_view path) override;
  std::string FullPath(std::string_view path) override;
  std::string MissingFileReason() override;
  std::string RealPath(std::string_view path) override;

 private:
  struct Listing {
    std::unordered_set<std::string> exact;
    // Lower-cased name to the first entry in byte order that folds to it.
    std::unordered_map<std::string, std::string> folded;
  };

  // The name on disk of an existing object that matches the native path
  // component by component, letter case ignored, once each ".." has taken
  // away the name before it.
  std::optional<std::string> MatchCase(std::string_view native);
  const Listing& ListFolder(const std::string& folder);

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace velkaro
