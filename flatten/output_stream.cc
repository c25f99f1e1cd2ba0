#include "flatten/output_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace velkaro {

OutputStream::OutputStream(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

void OutputStream::Flush() {
  const std::size_t used = used_;
  used_ = 0;
  WriteAll({buffer_.get(), used});
}

void OutputStream::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw OutputClosed();
      throw std::runtime_error(std::string("Cannot write output: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace velkaro
