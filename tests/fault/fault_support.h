// What the fault tests add to the shared test support: a run that records
// how it ended and the open descriptors around it, and the kinds of object
// that are not regular files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/file_system.h"
#include "tests/test_support.h"

namespace velkaro::fault {

// How a run ended, with the targets it wrote to.
struct Outcome {
  enum class End { kCompleted, kFileError, kIncludeCycle };
  End end = End::kCompleted;
  std::string error;
  test::Recorder recorder;
  std::size_t open_fds_before = 0;
  std::size_t open_fds_after = 0;
};

// Walks the roots with ExpandFileList, catching the two errors that may end a
// run, and counts the process's open descriptors on either side of it.
Outcome Flatten(const std::vector<std::string>& roots, FileSystem& fs);

// The process's open descriptors (handles on Windows).
std::size_t OpenDescriptorCount();

// Each makes the parent folders it needs and gives the new object's path.
#ifndef _WIN32
std::string MakeFifo(const test::TempTree& tree, std::string_view relative);
#endif
std::string MakeLink(const test::TempTree& tree, std::string_view relative,
                     std::string_view target);

}  // namespace velkaro::fault
