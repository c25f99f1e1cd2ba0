#include "window/code_view/go_to.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace velkaro {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";
constexpr std::string_view kSeparators = "/\\";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

// A whole decimal number above 0.
std::optional<std::size_t> LineNumber(std::string_view text) {
  text = Trimmed(text);
  std::size_t line = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), line);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || line == 0)
    return std::nullopt;
  return line;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:\..." or "C:/...": that colon is the path's.
bool StartsWithDrive(std::string_view text) {
  return text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == ':' &&
         kSeparators.find(text[2]) != std::string_view::npos;
}

// A path's components from the last to the first, each "." and empty one left
// out and each ".." taking away the one before it, as the path reads by name.
class ComponentsBackwards {
 public:
  explicit ComponentsBackwards(std::string_view path) : rest_(path) {}

  std::optional<std::string_view> Next() {
    while (!rest_.empty()) {
      const std::size_t cut = rest_.find_last_of(kSeparators);
      const std::string_view component =
          cut == std::string_view::npos ? rest_ : rest_.substr(cut + 1);
      rest_ = cut == std::string_view::npos ? std::string_view() : rest_.substr(0, cut);
      if (component.empty() || component == ".") continue;
      if (component == "..") {
        ++dropped_;
      } else if (dropped_ > 0) {
        --dropped_;
      } else {
        return component;
      }
    }
    return std::nullopt;
  }

 private:
  std::string_view rest_;
  std::size_t dropped_ = 0;
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

// True when `path` is `full_path` or a trailing part of it, by whole components.
bool PathMatches(std::string_view path, std::string_view full_path) {
  ComponentsBackwards wanted(path);
  ComponentsBackwards found(full_path);
  bool any = false;
  while (const std::optional<std::string_view> component = wanted.Next()) {
    const std::optional<std::string_view> other = found.Next();
    if (!other || !EqualIgnoringAsciiCase(*component, *other)) return false;
    any = true;
  }
  return any;
}

}  // namespace

std::optional<GoToRequest> ParseGoTo(std::string_view text) {
  text = Trimmed(text);
  const std::size_t colon = text.find(':', StartsWithDrive(text) ? 2 : 0);
  if (colon == std::string_view::npos) {
    if (const auto line = LineNumber(text)) return GoToRequest{{}, *line};
    return std::nullopt;
  }
  const std::string_view path = Trimmed(text.substr(0, colon));
  const std::string_view after = text.substr(colon + 1);
  const auto line = LineNumber(after.substr(0, after.find(':')));
  if (path.empty() || !line) return std::nullopt;
  return GoToRequest{std::string(path), *line};
}

std::optional<std::size_t> FindShownLine(const LineOriginTable& origins, std::size_t view_lines,
                                         std::string_view path, std::size_t line,
                                         std::size_t from) {
  // Each file once, however many stretches it has.
  std::vector<bool> matches;
  matches.reserve(origins.Paths().size());
  for (const std::string& full_path : origins.Paths())
    matches.push_back(PathMatches(path, full_path));

  const std::span<const LineOriginTable::Stretch> stretches = origins.Stretches();
  std::optional<std::size_t> before_from;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const LineOriginTable::Stretch& stretch = stretches[i];
    if (!matches[stretch.file] || line < stretch.line) continue;
    const std::size_t end = i + 1 < stretches.size() ? stretches[i + 1].view_line : view_lines;
    if (end <= stretch.view_line || line - stretch.line >= end - stretch.view_line) continue;
    const std::size_t view_line = stretch.view_line + (line - stretch.line);
    // The stretches are in view order: the first at or after `from` is the one.
    if (view_line >= from) return view_line;
    if (!before_from) before_from = view_line;
  }
  return before_from;
}

}  // namespace velkaro
