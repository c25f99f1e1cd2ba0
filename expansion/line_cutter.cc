#include "expansion/line_cutter.h"

namespace velkaro {

LineCutter::LineCutter(std::string_view content)
    : pos_(content.data()), end_(content.data() + content.size()) {
  if (!content.empty()) {
    if (const void* nul = std::memchr(pos_, '\0', content.size())) {
      end_ = static_cast<const char*>(nul);
    }
  }
  next_cr_ = Find(pos_, '\r');
  next_lf_ = Find(pos_, '\n');
}

}  // namespace velkaro
