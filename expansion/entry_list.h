// A file list held in memory, for callers that show none: the flattener,
// the tests and the fuzz targets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "expansion/walk_targets.h"

namespace velkaro {

class EntryList final : public FileList {
 public:
  void Append(std::string_view entry) override { entries_.emplace_back(entry); }
  std::size_t Count() const override { return entries_.size(); }
  std::string At(std::size_t index) const override { return entries_.at(index); }

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace velkaro
