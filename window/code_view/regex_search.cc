#include "window/code_view/regex_search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "window/code_view/search_slices.h"

namespace velkaro {
namespace {

template <typename T, void (*kFree)(T*)>
struct Free {
  void operator()(T* pointer) const { kFree(pointer); }
};
template <typename T, void (*kFree)(T*)>
using Owner = std::unique_ptr<T, Free<T, kFree>>;

// Patterns that repeat a group over a long line take more than the 32 KiB of
// machine stack the JIT has without a stack of its own.
constexpr std::size_t kJitStackStart = std::size_t{32} * 1024;
constexpr std::size_t kJitStackMost = std::size_t{8} * 1024 * 1024;
// The work PCRE2 spends on one try before the try is taken again with a
// callout at every item of the pattern, between which the slices' break can
// run: a small part of a slice's time.
constexpr std::uint32_t kTryMatchLimit = 100'000;
// The work of one try taken so, after which PCRE2 gives up: its own default.
constexpr std::uint32_t kLongTryMatchLimit = 10'000'000;
// Of the callouts at every item, those that read the clock.
constexpr unsigned kCalloutsPerClockRead = 1024;

// What the callouts answer once a slice's time is up, at the next try (or
// once the search is stopped, in a long try): pcre2_match returns it.
constexpr int kSliceOver = -1000;
// Before the pattern: a callout at each try, and the whole word's bounds.
constexpr std::string_view kCalloutPrefix = "(?C1)";
constexpr std::uint32_t kTryCallout = 1;
constexpr std::string_view kWholeWordPrefix = "(?<!\\w)(?:";
// \E ends a \Q quote left open; (?x) and CR LF end a # comment
// left open under the pattern's own (?x), and are nothing otherwise.
constexpr std::string_view kWholeWordSuffix = "\\E(?x)\r\n)(?!\\w)";

std::string ErrorMessage(int error) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  const int length = pcre2_get_error_message(error, buffer.data(), buffer.size());
  if (length < 0) return "PCRE2 error " + std::to_string(error);
  return {reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(length)};
}

// The characters of valid UTF-8: the bytes that are no continuation byte.
Position Characters(std::string_view utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

// The start of the line that holds the byte before `at`; `at` itself when it
// starts a line.
Position LineStart(std::string_view text, Position at) {
  if (at == 0) return 0;
  const std::size_t newline = text.rfind('\n', static_cast<std::size_t>(at - 1));
  return newline == std::string_view::npos ? 0 : static_cast<Position>(newline + 1);
}

// The options a pattern starts with, such as (*UCP), which only its very
// start may hold: they stay before what the search puts around the pattern.
std::size_t LeadingOptions(std::string_view pattern) {
  std::size_t end = 0;
  while (pattern.substr(end).starts_with("(*")) {
    const std::size_t close = pattern.find(')', end);
    if (close == std::string_view::npos) break;
    const std::string_view name = pattern.substr(end + 2, close - end - 2);
    const bool option = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '=';
    });
    if (!option) break;
    end = close + 1;
  }
  return end;
}

using CompileContext = Owner<pcre2_compile_context, pcre2_compile_context_free>;
using Code = Owner<pcre2_code, pcre2_code_free>;

Code Compile(std::string_view pattern, std::uint32_t flags, const CompileContext& context,
             Position shown_from) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                          &error, &error_offset, context.get()));
  if (!code) {
    const Position offset =
        Characters(pattern.substr(0, std::min(error_offset, pattern.size()))) - shown_from;
    throw RegexError(ErrorMessage(error), std::max<Position>(0, offset));
  }
  return code;
}

}  // namespace

struct Regex::Pcre {
  Owner<pcre2_code, pcre2_code_free> code;
  // The same with a callout at every item, for a long try.
  Owner<pcre2_code, pcre2_code_free> long_try_code;
  Owner<pcre2_match_data, pcre2_match_data_free> match_data;
  Owner<pcre2_match_context, pcre2_match_context_free> match_context;
  Owner<pcre2_jit_stack, pcre2_jit_stack_free> jit_stack;
  SearchSlices* slices = nullptr;
  // The start of the try the callout stopped, and of the latest try.
  PCRE2_SIZE resume_at = 0;
  PCRE2_SIZE try_start = 0;
  // Once the JIT's stack has not held a match of the pattern.
  bool interpret = false;
  // While a long try is taken with long_try_code.
  bool long_try = false;
  unsigned callouts = 0;

  static int AtCallout(pcre2_callout_block* block, void* data) {
    auto& pcre = *static_cast<Pcre*>(data);
    if (block->callout_number == kTryCallout) pcre.try_start = block->start_match;
    if (!pcre.slices) return 0;
    if (!pcre.long_try) {
      if (block->callout_number != kTryCallout || !pcre.slices->TimeUp()) return 0;
      pcre.resume_at = block->start_match;
      return kSliceOver;
    }
    // A try that no slice holds: the break runs from inside it.
    if (++pcre.callouts % kCalloutsPerClockRead != 0 || !pcre.slices->TimeUp()) return 0;
    return pcre.slices->Next(static_cast<Position>(block->start_match)) ? 0 : kSliceOver;
  }
};

Regex::Regex(std::string_view pattern, RegexOptions options, SearchSlices* slices)
    : pcre_(std::make_unique<Pcre>()) {
  pcre_->slices = slices;
  const CompileContext context(pcre2_compile_context_create(nullptr));
  if (!context) throw std::bad_alloc();
  // The text's lines end in CR LF, and only that pair ends one: $ matches
  // before the CR, never between it and the LF, and neither ^ nor the next try
  // of a search falls between them. (Taking a lone CR as a line end too would
  // let \s+$ match a line's CR alone.)
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_CRLF);
  // The editor holds UTF-8, but nothing here checks every byte it is given:
  // with PCRE2_MATCH_INVALID_UTF a stray byte is only a place no match
  // crosses, where PCRE2_NO_UTF_CHECK would leave it undefined, and the
  // default check would read the rest of the text at every search.
  // PCRE2_USE_OFFSET_LIMIT lets FindLast stop each search at its block's end.
  std::uint32_t flags =
      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT;
  if (!options.match_case) flags |= PCRE2_CASELESS;
  // The user's pattern alone first, so that its errors and their offsets are
  // the user's.
  Compile(pattern, flags, context, 0);
  const std::size_t leading = LeadingOptions(pattern);
  std::string wrapped(pattern.substr(0, leading));
  wrapped += kCalloutPrefix;
  if (options.whole_word) wrapped += kWholeWordPrefix;
  wrapped += pattern.substr(leading);
  if (options.whole_word) wrapped += kWholeWordSuffix;
  const std::size_t inserted =
      kCalloutPrefix.size() + (options.whole_word ? kWholeWordPrefix.size() : 0);
  pcre_->code = Compile(wrapped, flags, context, static_cast<Position>(inserted));
  pcre_->long_try_code =
      Compile(wrapped, flags | PCRE2_AUTO_CALLOUT, context, static_cast<Position>(inserted));
  // Where the platform has no JIT, pcre2_match interprets the compiled pattern.
  pcre2_jit_compile(pcre_->code.get(), PCRE2_JIT_COMPLETE);
  pcre2_jit_compile(pcre_->long_try_code.get(), PCRE2_JIT_COMPLETE);
  pcre_->match_data.reset(pcre2_match_data_create_from_pattern(pcre_->code.get(), nullptr));
  pcre_->match_context.reset(pcre2_match_context_create(nullptr));
  pcre_->jit_stack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr));
  if (!pcre_->match_data || !pcre_->match_context || !pcre_->jit_stack) throw std::bad_alloc();
  pcre2_jit_stack_assign(pcre_->match_context.get(), nullptr, pcre_->jit_stack.get());
  pcre2_set_callout(pcre_->match_context.get(), &Pcre::AtCallout, pcre_.get());
}

Regex::~Regex() = default;

std::optional<TextMatch> Regex::Match(std::string_view text, Position from, bool not_empty_at_from,
                                      std::optional<Position> last_start) {
  // The editor's empty line after a last CR LF is no line of the text.
  const bool ends_in_line_end = text.ends_with("\r\n");
  Position limit = last_start.value_or(static_cast<Position>(text.size()));
  if (ends_in_line_end) limit = std::min(limit, static_cast<Position>(text.size()) - 1);
  if (from > limit || (pcre_->slices && pcre_->slices->Stopped())) return std::nullopt;
  // The JIT, with CR LF line ends, ends its scan for a line start a byte
  // before the offset limit: it is given a byte more, and a match starting
  // past the limit is none.
  pcre2_set_offset_limit(pcre_->match_context.get(), static_cast<PCRE2_SIZE>(limit) + 1);
  // An empty text has no buffer.
  const char* bytes = text.empty() ? "" : text.data();
  int result = 0;
  pcre_->long_try = false;
  // Takes the search on again from `at`, the start of a later try.
  const auto resume = [&](PCRE2_SIZE at) {
    not_empty_at_from = not_empty_at_from && static_cast<Position>(at) == from;
    from = static_cast<Position>(at);
  };
  for (;;) {
    std::uint32_t flags = ends_in_line_end ? PCRE2_NOTEOL : 0;
    if (not_empty_at_from) flags |= PCRE2_NOTEMPTY_ATSTART;
    if (pcre_->interpret) flags |= PCRE2_NO_JIT;
    pcre2_set_match_limit(pcre_->match_context.get(),
                          pcre_->long_try ? kLongTryMatchLimit : kTryMatchLimit);
    result =
        pcre2_match(pcre_->long_try ? pcre_->long_try_code.get() : pcre_->code.get(),
                    reinterpret_cast<PCRE2_SPTR>(bytes), text.size(), static_cast<PCRE2_SIZE>(from),
                    flags, pcre_->match_data.get(), pcre_->match_context.get());
    if (result == PCRE2_ERROR_JIT_STACKLIMIT && !pcre_->interpret) {
      pcre_->interpret = true;
    } else if (result == PCRE2_ERROR_MATCHLIMIT && !pcre_->long_try) {
      resume(pcre_->try_start);
      pcre_->long_try = true;
    } else if (result == kSliceOver) {
      resume(pcre_->resume_at);
      if (!pcre_->slices->Next(from)) return std::nullopt;
    } else {
      break;
    }
  }
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result < 0) throw RegexError(ErrorMessage(result), std::nullopt);
  const PCRE2_SIZE* found = pcre2_get_ovector_pointer(pcre_->match_data.get());
  if (static_cast<Position>(found[0]) > limit) return std::nullopt;
  return TextMatch{static_cast<Position>(found[0]), static_cast<Position>(found[1])};
}

std::optional<TextMatch> Regex::Find(std::string_view text, Position from, bool not_empty_at_from) {
  return Match(text, from, not_empty_at_from, std::nullopt);
}

void Regex::FindAll(std::string_view text, MatchList& matches) {
  bool not_empty = false;
  for (Position from = 0; const std::optional<TextMatch> match = Find(text, from, not_empty);) {
    matches.Add(*match);
    from = match->end;
    not_empty = match->start == match->end;
  }
}

std::optional<TextMatch> Regex::FindLast(std::string_view text, Position to, bool not_empty_at_to,
                                         Position first_block_bytes) {
  // Each block twice the one after it: a pattern whose matches reach far,
  // to the end of the text at worst, costs a few searches of it at most.
  Position last_start = to;
  for (Position block = first_block_bytes;; block *= 2) {
    const Position start = LineStart(text, std::max<Position>(0, last_start - block));
    std::optional<TextMatch> last;
    bool not_empty = false;
    for (Position from = start; from <= last_start;) {
      const std::optional<TextMatch> match = Match(text, from, not_empty, last_start);
      if (!match) break;
      const bool skipped = not_empty_at_to && match->start == to && match->end == to;
      if (match->end <= to && !skipped) last = match;
      from = match->end;
      not_empty = match->start == match->end;
    }
    if (pcre_->slices && pcre_->slices->Stopped()) return std::nullopt;
    if (last || start == 0) return last;
    last_start = start - 1;
  }
}

}  // namespace velkaro
