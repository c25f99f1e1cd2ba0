#include "expansion/line_cutter.h"

namespace velkaro {

LineCutter::LineCutter(std::string_view content) {
  const std::string_view shown = ShownContent(content);
  pos_ = shown.data();
  end_ = shown.data() + shown.size();
  next_cr_ = Find(pos_, '\r');
  next_lf_ = Find(pos_, '\n');
}

}  // namespace velkaro
