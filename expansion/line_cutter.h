// Cuts a file's content into lines. A line ends at CR LF, at a lone LF or at
// a lone CR; a line end at the very end starts no further line, and the first
// NUL byte ends the content.
#pragma once

#include <cstring>
#include <string_view>

namespace velkaro {

// The part of a file's content that its lines are cut from: all of it up to
// the first NUL byte.
inline std::string_view ShownContent(std::string_view content) {
  return content.substr(0, content.find('\0'));
}

class LineCutter {
 public:
  explicit LineCutter(std::string_view content);

  // Gives the next line without its line end, or false when none is left.
  bool Next(std::string_view& line);

 private:
  // Position of the next c at or after from, or end_ when there is none.
  const char* Find(const char* from, char c) const {
    if (from == end_) return end_;
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end_ - from));
    return hit ? static_cast<const char*>(hit) : end_;
  }

  const char* pos_;
  const char* end_;
  // The next CR and the next LF at or after pos_, each found once per
  // occurrence, so every byte is scanned once for each of the two.
  const char* next_cr_;
  const char* next_lf_;
};

inline bool LineCutter::Next(std::string_view& line) {
  if (pos_ == end_) return false;
  if (next_cr_ < pos_) next_cr_ = Find(pos_, '\r');
  if (next_lf_ < pos_) next_lf_ = Find(pos_, '\n');
  const char* stop = next_cr_ < next_lf_ ? next_cr_ : next_lf_;
  line = std::string_view(pos_, static_cast<std::size_t>(stop - pos_));
  if (stop == end_) {
    pos_ = end_;
  } else if (*stop == '\r' && stop + 1 != end_ && stop[1] == '\n') {
    pos_ = stop + 2;
  } else {
    pos_ = stop + 1;
  }
  return true;
}

}  // namespace velkaro
