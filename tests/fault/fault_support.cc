#include "tests/fault/fault_support.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>

#include "expansion/posix_descriptor.h"
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "expansion/include_walk.h"

namespace velkaro::fault {
namespace {

std::filesystem::path Prepare(const test::TempTree& tree, std::string_view relative) {
  const std::filesystem::path path = tree.root() / relative;
  std::filesystem::create_directories(path.parent_path());
  return path;
}

}  // namespace

#ifdef _WIN32

std::size_t OpenDescriptorCount() {
  DWORD count = 0;
  if (!::GetProcessHandleCount(::GetCurrentProcess(), &count)) {
    throw std::runtime_error("cannot count open handles");
  }
  return count;
}

#else

std::size_t OpenDescriptorCount() {
  const UniqueDir dir(::opendir("/proc/self/fd"));
  if (!dir)
    throw std::runtime_error(std::string("cannot list open descriptors: ") + std::strerror(errno));
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] != '.') ++count;
  }
  return count;
}

std::string MakeFifo(const test::TempTree& tree, std::string_view relative) {
  const auto path = Prepare(tree, relative);
  if (::mkfifo(path.c_str(), 0644) != 0) {
    throw std::runtime_error("mkfifo " + path.string() + ": " + std::strerror(errno));
  }
  return path.string();
}

#endif

Outcome Flatten(const std::vector<std::string>& roots, FileSystem& fs) {
  Outcome outcome;
  for (const auto& root : roots) outcome.recorder.files.Append(root);
  outcome.open_fds_before = OpenDescriptorCount();
  try {
    ExpandFileList(outcome.recorder.Targets(), fs);
  } catch (const FileError& error) {
    outcome.end = Outcome::End::kFileError;
    outcome.error = error.what();
  } catch (const IncludeCycleError& error) {
    outcome.end = Outcome::End::kIncludeCycle;
    outcome.error = error.what();
  }
  outcome.open_fds_after = OpenDescriptorCount();
  return outcome;
}

std::string MakeLink(const test::TempTree& tree, std::string_view relative,
                     std::string_view target) {
  const auto path = Prepare(tree, relative);
  std::filesystem::create_symlink(target, path);
  return path.string();
}

}  // namespace velkaro::fault
