// Cuts arbitrary bytes into lines. The line ends are the bytes between one
// line's view and the next: rejoining the lines with them must give back the
// content up to its first NUL byte, and each must be a line end the reading
// rules know, taken whole. Each line is told whether it holds the include
// marker as IsIncludeLine tells it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expansion/line_cutter.h"
#include "fuzz/fuzz_check.h"

namespace {

bool IsLineEnd(std::string_view end) { return end == "\r\n" || end == "\n" || end == "\r"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::string_view expected = content.substr(0, content.find('\0'));

  velkaro::LineCutter cutter(content);
  std::string_view line;
  std::string rejoined;
  std::size_t pos = 0;
  bool last = false;
  while (cutter.Next(line)) {
    FUZZ_CHECK(!last);
    // The views point into the content, in order and without gaps.
    FUZZ_CHECK(line.data() == expected.data() + pos);
    FUZZ_CHECK(line.size() <= expected.size() - pos);
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    FUZZ_CHECK(cutter.HoldsIncludeMarker() == velkaro::IsIncludeLine(line));
    pos += line.size();

    std::size_t end = pos;
    if (end < expected.size()) end += expected.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    const std::string_view line_end = expected.substr(pos, end - pos);
    if (line_end.empty()) {
      // Only the last line goes without a line end, and it is never empty.
      FUZZ_CHECK(!line.empty());
      last = true;
    } else {
      FUZZ_CHECK(IsLineEnd(line_end));
    }
    rejoined.append(line).append(line_end);
    pos = end;
  }
  FUZZ_CHECK(rejoined == expected);
  FUZZ_CHECK(!cutter.Next(line));
  return 0;
}
