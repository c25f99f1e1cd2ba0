// Recognising include lines and taking the name they include. All matching
// is byte for byte and case-sensitive.
#pragma once

#include <string_view>

namespace velkaro {

inline constexpr std::string_view kIncludeMarker = "#include \"";
inline constexpr std::string_view kPassedOverMark = ".dmp";

// A line holding the marker anywhere in it.
inline bool IsIncludeLine(std::string_view line) {
  return line.find(kIncludeMarker) != std::string_view::npos;
}

// The text between the line's first double quote and the next one; empty
// where no second quote follows. The first quote counts even where it stands
// before the marker.
inline std::string_view IncludedName(std::string_view line) {
  const auto open = line.find('"');
  if (open == std::string_view::npos) return {};
  const auto close = line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return line.substr(open + 1, close - open - 1);
}

// Names of map files, which the walk passes over without a trace.
inline bool IsPassedOver(std::string_view name) {
  return name.find(kPassedOverMark) != std::string_view::npos;
}

}  // namespace velkaro
