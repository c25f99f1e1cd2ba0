// A match found in a text.
#pragma once

#include "window/code_view/editor_calls.h"

namespace velkaro {

// The bytes [start, end) of the text.
struct TextMatch {
  Position start = 0;
  Position end = 0;
};

}  // namespace velkaro
