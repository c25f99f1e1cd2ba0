#include "window/code_view/go_to.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <functional>
#include <ranges>
#include <utility>

#include "window/code_view/text_encoding.h"

namespace velkaro {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";
constexpr std::string_view kSeparators = "/\\";
constexpr std::size_t kMostReadings = 16;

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

// The line number of "PATH:N" in what follows the colon: "N" or "N:...".
std::optional<std::size_t> ColonLine(std::string_view rest) {
  return LineNumber(rest.substr(0, rest.find(':')));
}

// The line number of "PATH, line N" in what follows the comma: " line N",
// perhaps followed by ", column C" or ": message".
std::optional<std::size_t> LinterLine(std::string_view rest) {
  constexpr std::string_view kWord = "line";
  rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(kSpaces)));
  if (!rest.starts_with(kWord) || rest.size() == kWord.size() ||
      kSpaces.find(rest[kWord.size()]) == std::string_view::npos)
    return std::nullopt;
  rest.remove_prefix(kWord.size());
  return LineNumber(rest.substr(0, rest.find_first_of(",:")));
}

// The line number of "PATH(N)" in what follows the parenthesis: "N)",
// perhaps followed by ": message".
std::optional<std::size_t> ParenthesizedLine(std::string_view rest) {
  const std::size_t close = rest.find_first_not_of("0123456789 \t");
  if (close == std::string_view::npos || rest[close] != ')') return std::nullopt;
  const std::string_view after = Trimmed(rest.substr(close + 1));
  if (!after.empty() && !after.starts_with(':')) return std::nullopt;
  return LineNumber(rest.substr(0, close));
}

// A form of a file's line: the character that ends its path, and how the
// line number is read from what follows that character.
struct FileLineForm {
  char after_path;
  std::optional<std::size_t> (*line)(std::string_view rest);
};

constexpr FileLineForm kFileLineForms[] = {
    {':', ColonLine},
    {',', LinterLine},
    {'(', ParenthesizedLine},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "/...", "\..." or a drive's "C:\...", "C:/...".
bool IsAbsolute(std::string_view path) {
  const auto separator = [](char c) { return kSeparators.find(c) != std::string_view::npos; };
  return (!path.empty() && separator(path[0])) ||
         (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && separator(path[2]));
}

bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return fold(x) == fold(y); });
}

// A path as shown, in one letter case, as UTF-8.
std::string Folded(std::string_view path) {
  const QByteArray folded = DecodeShown(path).toCaseFolded().toUtf8();
  return {folded.constData(), static_cast<std::size_t>(folded.size())};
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

// How many of a path's last components a full path ends with, and whether
// that is all of the path's.
struct CommonTail {
  std::size_t components = 0;
  bool whole = false;
};

CommonTail TailInCommon(std::string_view path, std::string_view full_path) {
  ComponentsBackwards wanted(path);
  ComponentsBackwards found(full_path);
  CommonTail tail;
  while (const std::optional<std::string_view> component = wanted.Next()) {
    const std::optional<std::string_view> other = found.Next();
    if (!other || !EqualIgnoringAsciiCase(*component, *other)) return tail;
    ++tail.components;
  }
  tail.whole = true;
  return tail;
}

// Which of the files, by their full paths as shown (folded where they are
// not ASCII), `path` names; empty when it names none.
std::vector<bool> FilesNamed(std::span<const std::string_view> shown_paths, std::string_view path) {
  const std::string wanted = Folded(path);
  std::vector<CommonTail> tails;
  tails.reserve(shown_paths.size());
  for (const std::string_view full_path : shown_paths)
    tails.push_back(TailInCommon(wanted, full_path));
  const bool absolute = IsAbsolute(wanted);
  // Another machine's folders above the project's do not count against it.
  std::size_t least = 1;
  if (absolute) {
    for (const CommonTail& tail : tails) least = std::max(least, tail.components);
  }
  std::vector<bool> named;
  named.reserve(tails.size());
  bool any = false;
  for (const CommonTail& tail : tails) {
    named.push_back(tail.components >= least && (absolute || tail.whole));
    any = any || named.back();
  }
  if (!any) named.clear();
  return named;
}

// The first place at or after `from` that shows line `line` of a named file,
// else the first before it.
std::optional<std::size_t> ShownPlace(const LineOriginTable& origins, std::size_t view_lines,
                                      const std::vector<bool>& named, std::size_t line,
                                      std::size_t from) {
  const std::span<const LineOriginTable::Stretch> stretches = origins.Stretches();
  std::optional<std::size_t> before_from;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const LineOriginTable::Stretch& stretch = stretches[i];
    if (!named[stretch.file] || line < stretch.line) continue;
    const std::size_t end = i + 1 < stretches.size() ? stretches[i + 1].view_line : view_lines;
    if (end <= stretch.view_line || line - stretch.line >= end - stretch.view_line) continue;
    const std::size_t view_line = stretch.view_line + (line - stretch.line);
    // The stretches are in view order: the first at or after `from` is the one.
    if (view_line >= from) return view_line;
    if (!before_from) before_from = view_line;
  }
  return before_from;
}

}  // namespace

std::vector<GoToRequest> ParseGoTo(std::string_view text) {
  text = Trimmed(text);
  if (const auto line = LineNumber(text)) return {GoToRequest{{}, *line}};
  std::vector<std::pair<std::string_view, std::size_t>> found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const FileLineForm& form : kFileLineForms) {
      if (text[at] != form.after_path) continue;
      const std::string_view path = Trimmed(text.substr(0, at));
      const std::optional<std::size_t> line = form.line(text.substr(at + 1));
      if (!path.empty() && line) found.emplace_back(path, *line);
    }
  }
  std::ranges::stable_sort(found, std::greater{},
                           [](const auto& reading) { return reading.first.size(); });
  // A pasted text may hold any number of ":N"s; no path holds more than a
  // few colons.
  std::vector<GoToRequest> readings;
  for (const auto& [path, line] : found | std::views::take(kMostReadings))
    readings.push_back({std::string(path), line});
  return readings;
}

std::optional<std::size_t> FindShownLine(const LineOriginTable& origins, std::size_t view_lines,
                                         std::span<const GoToRequest> readings, std::size_t from) {
  // Each file once, however many stretches it has. ASCII, the most of
  // them, is compared in any letter case as it stands.
  const std::span<const std::string> paths = origins.Paths();
  std::vector<std::string> folded(paths.size());
  std::vector<std::string_view> shown_paths(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    shown_paths[i] = IsAscii(paths[i]) ? paths[i] : (folded[i] = Folded(paths[i]));
  for (const GoToRequest& reading : readings) {
    const std::vector<bool> named = FilesNamed(shown_paths, reading.path);
    if (!named.empty()) return ShownPlace(origins, view_lines, named, reading.line, from);
  }
  return std::nullopt;
}

}  // namespace velkaro
