#include "window/code_view/regex_search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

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

}  // namespace

struct Regex::Pcre {
  Owner<pcre2_code, pcre2_code_free> code;
  Owner<pcre2_match_data, pcre2_match_data_free> match_data;
  Owner<pcre2_match_context, pcre2_match_context_free> match_context;
  Owner<pcre2_jit_stack, pcre2_jit_stack_free> jit_stack;
};

Regex::Regex(std::string_view pattern, RegexOptions options) : pcre_(std::make_unique<Pcre>()) {
  const Owner<pcre2_compile_context, pcre2_compile_context_free> context(
      pcre2_compile_context_create(nullptr));
  if (!context) throw std::bad_alloc();
  // The text's lines end in CR LF. With CR, LF and CR LF all taken as line
  // ends, $ matches before the CR, and neither ^ nor the next try of a search
  // falls between CR and LF.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  // PCRE2 wraps the pattern itself, so that what the pattern quotes or
  // comments out, and the offsets of its errors, stay the user's.
  if (options.whole_word) pcre2_set_compile_extra_options(context.get(), PCRE2_EXTRA_MATCH_WORD);
  // The editor holds UTF-8, but nothing here checks every byte it is given:
  // with PCRE2_MATCH_INVALID_UTF a stray byte is only a place no match
  // crosses, where PCRE2_NO_UTF_CHECK would leave it undefined, and the
  // default check would read the rest of the text at every search.
  // PCRE2_USE_OFFSET_LIMIT lets FindLast stop each search at its block's end.
  std::uint32_t flags =
      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT;
  if (!options.match_case) flags |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre_->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  flags, &error, &error_offset, context.get()));
  if (!pcre_->code) {
    throw RegexError(ErrorMessage(error),
                     Characters(pattern.substr(0, std::min(error_offset, pattern.size()))));
  }
  // Where the platform has no JIT, pcre2_match interprets the compiled pattern.
  pcre2_jit_compile(pcre_->code.get(), PCRE2_JIT_COMPLETE);
  pcre_->match_data.reset(pcre2_match_data_create_from_pattern(pcre_->code.get(), nullptr));
  pcre_->match_context.reset(pcre2_match_context_create(nullptr));
  pcre_->jit_stack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr));
  if (!pcre_->match_data || !pcre_->match_context || !pcre_->jit_stack) throw std::bad_alloc();
  pcre2_jit_stack_assign(pcre_->match_context.get(), nullptr, pcre_->jit_stack.get());
}

Regex::~Regex() = default;

std::optional<TextMatch> Regex::Match(std::string_view text, Position from, bool not_empty_at_from,
                                      std::optional<Position> last_start) {
  pcre2_set_offset_limit(pcre_->match_context.get(),
                         last_start ? static_cast<PCRE2_SIZE>(*last_start) : PCRE2_UNSET);
  // An empty text has no buffer.
  const char* bytes = text.empty() ? "" : text.data();
  const int result =
      pcre2_match(pcre_->code.get(), reinterpret_cast<PCRE2_SPTR>(bytes), text.size(),
                  static_cast<PCRE2_SIZE>(from), not_empty_at_from ? PCRE2_NOTEMPTY_ATSTART : 0,
                  pcre_->match_data.get(), pcre_->match_context.get());
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result < 0) throw RegexError(ErrorMessage(result), std::nullopt);
  const PCRE2_SIZE* found = pcre2_get_ovector_pointer(pcre_->match_data.get());
  return TextMatch{static_cast<Position>(found[0]), static_cast<Position>(found[1])};
}

std::optional<TextMatch> Regex::Find(std::string_view text, Position from, bool not_empty_at_from) {
  return Match(text, from, not_empty_at_from, std::nullopt);
}

std::vector<TextMatch> Regex::FindAll(std::string_view text) {
  std::vector<TextMatch> matches;
  bool not_empty = false;
  for (Position from = 0; const std::optional<TextMatch> match = Find(text, from, not_empty);) {
    matches.push_back(*match);
    from = match->end;
    not_empty = match->start == match->end;
  }
  return matches;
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
    if (last || start == 0) return last;
    last_start = start - 1;
  }
}

}  // namespace velkaro
