// A file that another process holds a lock on while the walk reaches it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "expansion/posix_descriptor.h"
#include "expansion/posix_file_system.h"
#include "tests/fault/fault_support.h"

namespace velkaro::fault {
namespace {

using Lines = std::vector<std::string>;

// A child process that holds a lock on the file until the object goes. The
// child reports over one pipe once it has the lock, and lets go when the
// other pipe is closed.
class LockHolder {
 public:
  LockHolder(const std::string& path, int command, short type) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    UniqueFd ready_read(ready[0]), ready_write(ready[1]);
    if (::pipe2(release, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    UniqueFd release_read(release[0]);
    release_.Reset(release[1]);

    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      // The child must not hold the write end it waits to see closed.
      release_.Reset();
      HoldLock(path, command, type, ready_write.get(), release_read.get());
    }

    ready_write.Reset();
    release_read.Reset();
    char answer = 0;
    if (::read(ready_read.get(), &answer, 1) != 1 || answer != 'k') {
      Release();
      throw std::runtime_error("the child could not take the lock");
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { Release(); }

 private:
  // Runs in the child only; never returns.
  [[noreturn]] static void HoldLock(const std::string& path, int command, short type, int ready,
                                    int release) {
    const int fd = ::open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::fcntl(fd, command, &lock) == 0;
    const char answer = locked ? 'k' : 'x';
    if (::write(ready, &answer, 1) != 1 || !locked) ::_exit(1);
    char ignored;
    while (::read(release, &ignored, 1) > 0) {
    }
    ::_exit(0);
  }

  void Release() {
    release_.Reset();
    if (child_ > 0) {
      ::waitpid(child_, nullptr, 0);
      child_ = -1;
    }
  }

  UniqueFd release_;
  pid_t child_ = -1;
};

struct Lock {
  const char* name;
  int command;
  short type;
  bool blocks;
};

void PrintTo(const Lock& param, std::ostream* out) { *out << param.name; }

// Both kinds of POSIX record lock conflict with the walk's shared lock; a
// reader's shared lock does not, as others may read while the walk does.
const Lock kLocks[] = {
    {"ProcessWriteLock", F_SETLK, F_WRLCK, true},
    {"OpenFileWriteLock", F_OFD_SETLK, F_WRLCK, true},
    {"ProcessReadLock", F_SETLK, F_RDLCK, false},
    {"OpenFileReadLock", F_OFD_SETLK, F_RDLCK, false},
};

class LockedFileTest : public ::testing::TestWithParam<Lock> {};

TEST_P(LockedFileTest, OnlyAWriteLockEndsTheRun) {
  test::TempTree tree;
  const std::string root = tree.Write("main.dm", "main 1\n#include \"mid.dm\"\nmain 2\n");
  tree.Write("mid.dm", "mid 1\n#include \"locked.dm\"\nmid 2\n");
  const std::string locked = tree.Write("locked.dm", "locked 1\n");
  const LockHolder holder(locked, GetParam().command, GetParam().type);
  PosixFileSystem fs;

  const Outcome outcome = Flatten({root}, fs);

  if (GetParam().blocks) {
    EXPECT_EQ(outcome.end, Outcome::End::kFileError);
    EXPECT_EQ(outcome.error,
              "Cannot open file \"" + locked + "\". The file is locked by another process");
    EXPECT_EQ(outcome.recorder.code.lines, (Lines{"main 1", "mid 1"}));
    EXPECT_EQ(outcome.recorder.progress.size(), 2u);
  } else {
    EXPECT_EQ(outcome.end, Outcome::End::kCompleted) << outcome.error;
    EXPECT_EQ(outcome.recorder.code.lines,
              (Lines{"main 1", "mid 1", "locked 1", "mid 2", "main 2"}));
  }
  EXPECT_EQ(outcome.recorder.files.entries(), (Lines{root, "mid.dm", "locked.dm"}));
  EXPECT_EQ(outcome.open_fds_after, outcome.open_fds_before);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedFileTest, ::testing::ValuesIn(kLocks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkaro::fault
