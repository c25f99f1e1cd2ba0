// Cuts a file's content into lines. A line ends at CR LF, at a lone LF or at
// a lone CR; a line end at the very end starts no further line, and the first
// NUL byte ends the content.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "expansion/include_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velkaro {

// The part of a file's content that its lines are cut from: all of it up to
// the first NUL byte.
inline std::string_view ShownContent(std::string_view content) {
  return content.substr(0, content.find('\0'));
}

// The content is scanned once, a block of bytes at a time, for the three
// bytes that matter to the walk: CR, LF and the '#' that starts the include
// marker. Each line is told whether it holds the marker as it is cut, so the
// walk never searches a line again.
class LineCutter {
 public:
  explicit LineCutter(std::string_view content);

  // Gives the next line without its line end, or false when none is left.
  bool Next(std::string_view& line);
  // Whether the line Next() gave last holds the include marker
  // (IsIncludeLine).
  bool HoldsIncludeMarker() const { return holds_marker_; }

 private:
  static constexpr std::ptrdiff_t kBlock = 64;

  // The bits of the bytes of interest among the `count` bytes at `from`.
  static std::uint64_t Interesting(const char* from, std::ptrdiff_t count) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    if (count == kBlock) {
      for (int part = 0; part < kBlock / 16; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from) + part);
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kIncludeMarker.front())));
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits)))
                << (16 * part);
      }
      return bits;
    }
#endif
    for (std::ptrdiff_t i = 0; i < count; ++i) {
      const char c = from[i];
      if (c == '\r' || c == '\n' || c == kIncludeMarker.front()) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }

  // The next byte of interest, in order, or end_ when none is left.
  const char* NextInteresting() {
    while (bits_ == 0) {
      if (block_end_ == end_) return end_;
      block_ = block_end_;
      block_end_ = end_ - block_ >= kBlock ? block_ + kBlock : end_;
      bits_ = Interesting(block_, block_end_ - block_);
    }
    const char* at = block_ + std::countr_zero(bits_);
    bits_ &= bits_ - 1;
    return at;
  }

  bool MarkerAt(const char* at) const {
    return static_cast<std::size_t>(end_ - at) >= kIncludeMarker.size() &&
           std::memcmp(at, kIncludeMarker.data(), kIncludeMarker.size()) == 0;
  }

  const char* pos_;
  const char* end_;
  // The block being scanned, and the bits of its bytes of interest not yet
  // taken.
  const char* block_;
  const char* block_end_;
  std::uint64_t bits_ = 0;
  bool holds_marker_ = false;
};

inline bool LineCutter::Next(std::string_view& line) {
  if (pos_ == end_) return false;
  holds_marker_ = false;
  const char* stop = NextInteresting();
  // The LF of a CR LF that starts a block is passed here; any other was
  // taken with the line before.
  if (stop < pos_) stop = NextInteresting();
  while (stop != end_ && *stop == kIncludeMarker.front()) {
    holds_marker_ = holds_marker_ || MarkerAt(stop);
    stop = NextInteresting();
  }
  line = std::string_view(pos_, static_cast<std::size_t>(stop - pos_));
  if (stop == end_) {
    pos_ = end_;
  } else if (*stop == '\r' && stop + 1 != end_ && stop[1] == '\n') {
    pos_ = stop + 2;
    // The LF's bit is the next one, taken now rather than by the next line's
    // scan. Where the LF starts the next block, the CR ended this one and
    // no bit is left to clear.
    bits_ &= bits_ - 1;
  } else {
    pos_ = stop + 1;
  }
  return true;
}

}  // namespace velkaro
