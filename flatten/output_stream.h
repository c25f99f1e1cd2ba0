// Buffered writes to a file descriptor in chunks of about a megabyte.
#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>

namespace velkaro {

// The reader went away (a closed pipe): the program ends quietly.
class OutputClosed : public std::runtime_error {
 public:
  OutputClosed() : std::runtime_error("output closed") {}
};

// Any other failure to write: a full disk, say. It ends the program, as
// nothing more can be written.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Readies the process's standard output and error for the flattener's
// writes: a closed pipe must end a write with an error, not the process, and
// lines must leave as they are.
void PrepareStandardOutput();

// Writes the bytes whole to the descriptor: to a Windows console as its
// letters (see OutputStream), anywhere else as they are. Throws OutputClosed
// when the reader has gone, OutputError on any other failure.
void WriteToDescriptor(int fd, std::string_view bytes);

// The text on standard error, written as standard output's is; where it
// cannot be written, there is nowhere left to say so.
void WriteError(std::string_view text);

// On Windows, a console gets each line's letters (UTF-8 as UTF-8, other
// bytes in the ANSI code page) whatever the console's code page.
class OutputStream {
 public:
  explicit OutputStream(int fd);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // The text followed by a line feed.
  void WriteLine(std::string_view text) {
    if (text.size() >= kCapacity - used_) {
      WriteLineBeyondRoom(text);
      return;
    }
    char* const at = buffer_.get() + used_;
    at[text.size()] = '\n';
    used_ += text.size() + 1;
    // The copy comes last, so that it ends the caller's work: a line costs
    // the copy and little more.
    std::char_traits<char>::copy(at, text.data(), text.size());
  }
  // The prefix and the text, then a line feed.
  void WriteLine(std::string_view prefix, std::string_view text) {
    const std::size_t size = prefix.size() + text.size() + 1;
    if (size > kCapacity - used_) Flush();
    if (size > kCapacity) {
      WriteAll(prefix);
      WriteAll(text);
      WriteAll("\n");
      return;
    }
    Copy(prefix);
    Copy(text);
    buffer_[used_++] = '\n';
  }

  // Hands everything buffered to the descriptor. Throws OutputClosed when the
  // reader has gone, OutputError on any other failure.
  void Flush();

  // The most bytes one write hands over.
  static constexpr std::size_t kCapacity = 1 << 20;

 private:
  // A line that does not fit in what is left of the buffer, out of line so
  // that the common case keeps no registers.
  void WriteLineBeyondRoom(std::string_view text);
  void WriteAll(std::string_view bytes) { WriteToDescriptor(fd_, bytes); }
  void Copy(std::string_view bytes) {
    std::char_traits<char>::copy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace velkaro
