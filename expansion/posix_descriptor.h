// Owners of what POSIX opens, so that every way out of a scope closes it.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <memory>

namespace velkaro {

// Owns a file descriptor, or none (-1), and closes it when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  // Closes the descriptor held, if any, and takes the new one.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// An open folder listing, closed when it goes.
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

}  // namespace velkaro
