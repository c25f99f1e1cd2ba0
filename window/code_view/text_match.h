// A match found in a text, and a list of many.
#pragma once

#include <cstddef>
#include <vector>

#include "window/code_view/editor_calls.h"

namespace velkaro {

// The bytes [start, end) of the text.
struct TextMatch {
  Position start = 0;
  Position end = 0;
};

// Matches in the order found, each in its TextMatch alone: the blocks that
// hold them are filled whole and never moved, so a list of tens of millions
// grows without a copy or room to spare beyond its last block.
class MatchList {
 public:
  void Add(TextMatch match) {
    if (size_ % kBlockMatches == 0) blocks_.emplace_back().reserve(kBlockMatches);
    blocks_.back().push_back(match);
    ++size_;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  const TextMatch& operator[](std::size_t index) const {
    return blocks_[index / kBlockMatches][index % kBlockMatches];
  }
  const TextMatch& Back() const { return blocks_.back().back(); }

 private:
  static constexpr std::size_t kBlockMatches = std::size_t{1} << 16;
  std::vector<std::vector<TextMatch>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace velkaro
