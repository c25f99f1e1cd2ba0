#include "flatten/output_stream.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <limits>

#include "expansion/windows_text.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstdio>
#include <string>

namespace velkaro {
namespace {

constexpr int kStandardError = 2;

}  // namespace

OutputStream::OutputStream(int fd)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

void OutputStream::WriteLineBeyondRoom(std::string_view text) { WriteLine({}, text); }

void OutputStream::Flush() {
  const std::size_t used = used_;
  used_ = 0;
  WriteAll({buffer_.get(), used});
}

#ifdef _WIN32

void PrepareStandardOutput() {
  // Lines end in LF as on every other platform, not in the CRLF of text mode.
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::_setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// A console shows UTF-16, whatever its code page: each line as UTF-8 where
// it is valid UTF-8, else in the ANSI code page, as a project's files are
// read.
void WriteConsoleText(HANDLE console, std::string_view bytes) {
  std::wstring text;
  while (!bytes.empty()) {
    const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
    text += WideText(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  // In pieces the console takes in one call; a letter beyond UTF-16's first
  // plane is never split.
  constexpr std::size_t kPiece = 8192;
  for (std::wstring_view rest = text; !rest.empty();) {
    std::size_t size = std::min(rest.size(), kPiece);
    if (size < rest.size() && IS_HIGH_SURROGATE(rest[size - 1])) --size;
    DWORD written = 0;
    if (!::WriteConsoleW(console, rest.data(), static_cast<DWORD>(size), &written, nullptr)) {
      const DWORD error = ::GetLastError();
      throw OutputError("Cannot write output: " + SystemMessage(error));
    }
    // A console takes all it is given.
    rest.remove_prefix(size);
  }
}

}  // namespace

// Straight to the handle: the C runtime reports a closed pipe as EINVAL and
// loses the system's error code that tells it apart. A pipe or a file gets
// the bytes as they are, UTF-8.
void WriteToDescriptor(int fd, std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (DWORD mode = 0; ::GetConsoleMode(handle, &mode)) {
    WriteConsoleText(handle, bytes);
    return;
  }
  while (!bytes.empty()) {
    const auto chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      // Windows reports the reader's end as closing or closed; Wine, writing
      // to a host pipe, as no longer connected.
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
          error == ERROR_PIPE_NOT_CONNECTED) {
        throw OutputClosed();
      }
      throw OutputError("Cannot write output: " + SystemMessage(error));
    }
    bytes.remove_prefix(written);
  }
}

#else

void PrepareStandardOutput() {
  // A closed pipe then shows up as EPIPE from write(), ended quietly there.
  ::signal(SIGPIPE, SIG_IGN);
  // A pipe that takes a whole chunk lets each write go in one piece rather
  // than waiting for the reader to empty the pipe many times over. Where the
  // output is no pipe, or the system will not, the pipe stays as it is.
  ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(OutputStream::kCapacity));
}

void WriteToDescriptor(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw OutputClosed();
      throw OutputError(std::string("Cannot write output: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

#endif

void WriteError(std::string_view text) {
  // After whatever the C runtime still holds for it.
  std::fflush(stderr);
  try {
    WriteToDescriptor(kStandardError, text);
  } catch (const std::runtime_error&) {
    // Standard error was the place to tell of it.
  }
}

}  // namespace velkaro
