#include "flatten/flatten_targets.h"

namespace velkaro {

void StreamCodeView::AppendAfterOrigin(std::string_view line) {
  out_->WriteLine(origins_->Take(), line);
}

}  // namespace velkaro
