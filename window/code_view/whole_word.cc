#include "window/code_view/whole_word.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <new>
#include <string_view>

namespace velkaro {
namespace {

// Enough for the one character next to the match.
constexpr Position kCharacterBytes = 4;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

// The regular expressions' own \w, as their whole word tests it.
Code CompiledEdge(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_UCP | PCRE2_ANCHORED, &error,
                          &offset, nullptr));
  if (!code) throw std::bad_alloc();
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

}  // namespace

struct WordEdges::Pcre {
  Code no_word_before = CompiledEdge("(?<!\\w)");
  Code no_word_after = CompiledEdge("(?!\\w)");
  std::unique_ptr<pcre2_match_data, MatchDataFree> data{pcre2_match_data_create(1, nullptr)};

  bool Matches(const Code& code, std::string_view text, Position at) const {
    const char* bytes = text.empty() ? "" : text.data();
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(bytes), text.size(),
                       static_cast<PCRE2_SIZE>(at), 0, data.get(), nullptr) >= 0;
  }
};

WordEdges::WordEdges() : pcre_(std::make_unique<Pcre>()) {
  if (!pcre_->data) throw std::bad_alloc();
}

WordEdges::~WordEdges() = default;

bool WordEdges::IsWhole(const EditorCalls& editor, TextMatch match) {
  const Position before = std::max<Position>(0, match.start - kCharacterBytes);
  if (!pcre_->Matches(pcre_->no_word_before, editor.Range(before, match.start),
                      match.start - before)) {
    return false;
  }
  const Position after = std::min(editor.Length(), match.end + kCharacterBytes);
  return pcre_->Matches(pcre_->no_word_after, editor.Range(match.end, after), 0);
}

}  // namespace velkaro
