// Recognising include lines and taking their names, on arbitrary lines and on
// lines built around the fuzzer's bytes so that the answer is known.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expansion/include_line.h"
#include "fuzz/fuzz_check.h"

namespace {

using velkaro::IncludedName;
using velkaro::IsIncludeLine;
using velkaro::IsPassedOver;
using velkaro::kIncludeMarker;
using velkaro::kPassedOverMark;

// Texts that come close to the marker or the mark. Each differs from the real
// one within its own bytes and starts with the real one's first byte, which
// the real one holds nowhere else, so no real one can form across its edges.
constexpr std::string_view kNearMarkers[] = {"#Include \"", "#include  \"", "#include\t\"",
                                             "#include <", "#include'"};
constexpr std::string_view kNearMarks[] = {".DMP", ".Dmp", ".dm p", ".dnp"};

std::string Inserted(std::string text, std::size_t at, std::string_view what) {
  return text.insert(at, what);
}

std::string WithoutQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

// The name never holds a quote, and it is the text between the line's first
// quote and the next one, or empty when the line has fewer than two.
void CheckName(std::string_view line) {
  const std::string_view name = IncludedName(line);
  FUZZ_CHECK(name.find('"') == std::string_view::npos);
  const auto first = line.find('"');
  if (first == std::string_view::npos || line.find('"', first + 1) == std::string_view::npos) {
    FUZZ_CHECK(name.empty());
    return;
  }
  FUZZ_CHECK(name.data() == line.data() + first + 1);
  FUZZ_CHECK(first + 1 + name.size() < line.size());
  FUZZ_CHECK(line[first + 1 + name.size()] == '"');
}

}  // namespace

// The input is a text to build lines with, a line feed, and the line itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const std::string extra(split == std::string_view::npos ? "" : input.substr(0, split));
  const std::string line(split == std::string_view::npos ? input : input.substr(split + 1));
  const std::size_t at = extra.size() % (line.size() + 1);

  CheckName(line);
  CheckName(extra + line);

  // Where the marker stands and what surrounds it does not matter.
  const bool include = IsIncludeLine(line);
  FUZZ_CHECK(IsIncludeLine(Inserted(line, at, kIncludeMarker)));
  if (include) {
    FUZZ_CHECK(IsIncludeLine(extra + line));
    FUZZ_CHECK(IsIncludeLine(line + extra));
  } else {
    for (const std::string_view near : kNearMarkers) {
      FUZZ_CHECK(!IsIncludeLine(Inserted(line, at, near)));
    }
  }

  // A line written around a name gives that name back.
  const std::string name = WithoutQuotes(extra);
  const std::string built = WithoutQuotes(line.substr(0, at)) + std::string(kIncludeMarker) + name +
                            "\"" + line.substr(at);
  FUZZ_CHECK(IsIncludeLine(built));
  FUZZ_CHECK(IncludedName(built) == name);

  // The mark passes a name over wherever it stands; near misses do not.
  FUZZ_CHECK(IsPassedOver(Inserted(name, at % (name.size() + 1), kPassedOverMark)));
  if (!IsPassedOver(name)) {
    for (const std::string_view near : kNearMarks) {
      FUZZ_CHECK(!IsPassedOver(Inserted(name, at % (name.size() + 1), near)));
    }
  }
  return 0;
}
