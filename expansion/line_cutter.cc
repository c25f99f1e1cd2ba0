#include "expansion/line_cutter.h"

namespace velkaro {

LineCutter::LineCutter(std::string_view content) {
  const std::string_view shown = ShownContent(content);
  pos_ = shown.data();
  end_ = shown.data() + shown.size();
  block_ = block_end_ = pos_;
}

}  // namespace velkaro
