// The regular expressions of the find box on plain strings: what they match
// in a text of CR LF lines, forwards, all at once and backwards, and what
// PCRE2 says of a pattern it refuses.

#include "window/code_view/regex_search.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "window/code_view/search_slices.h"

namespace velkaro {
namespace {

using Matches = std::vector<TextMatch>;

// "alpha" [0, 5), "beta" [6, 10), "Alpha" [11, 16), CR LF, "beta" [18, 22),
// "alphabet" [23, 31), CR LF, "ALPHA" [33, 38).
constexpr std::string_view kWords = "alpha beta Alpha\r\nbeta alphabet\r\nALPHA";
// "café" [0, 5) and "Café" [6, 11), CR LF, "日本語" [13, 22) and "日本"
// [23, 29), CR LF: é takes two bytes, each of 日本語 three.
constexpr std::string_view kAccents = "caf\u00e9 Caf\u00e9\r\n\u65e5\u672c\u8a9e \u65e5\u672c\r\n";

constexpr RegexOptions kIgnoreCase{};
constexpr RegexOptions kMatchCase{.match_case = true};
constexpr RegexOptions kWholeWord{.whole_word = true};

std::string Describe(const Matches& matches) {
  std::ostringstream text;
  for (const TextMatch& match : matches) text << '[' << match.start << ", " << match.end << ") ";
  return text.str();
}

Matches FindAll(Regex& regex, std::string_view text) {
  MatchList found;
  regex.FindAll(text, found);
  Matches matches;
  for (std::size_t i = 0; i < found.Size(); ++i) matches.push_back(found[i]);
  return matches;
}

// Lines "abc  ", "def", "ghi", "x\t" and "y", each ended by CR LF: "abc  "
// [0, 5), "def" [7, 10), "ghi" [12, 15), "x\t" [17, 19), "y" [21, 22), the
// text 24 bytes.
constexpr std::string_view kCrLfLines = "abc  \r\ndef\r\nghi\r\nx\t\r\ny\r\n";

struct FindAllCase {
  const char* name;
  std::string_view text;
  const char* pattern;
  RegexOptions options;
  Matches expected;
};

TEST(RegexSearch, FindsEveryMatch) {
  const std::vector<FindAllCase> cases = {
      {"a literal", kWords, "beta", kIgnoreCase, {{6, 10}, {18, 22}}},
      {"a class, match case", kWords, "[A-Z]\\w+", kMatchCase, {{11, 16}, {33, 38}}},
      {"a class, case ignored",
       kWords,
       "[A-Z]\\w+",
       kIgnoreCase,
       {{0, 5}, {6, 10}, {11, 16}, {18, 22}, {23, 31}, {33, 38}}},
      {"match case", kWords, "alpha", kMatchCase, {{0, 5}, {23, 28}}},
      {"case ignored", kWords, "alpha", kIgnoreCase, {{0, 5}, {11, 16}, {23, 28}, {33, 38}}},
      {"whole word", kWords, "alpha", kWholeWord, {{0, 5}, {11, 16}, {33, 38}}},
      // The boundaries wrap the whole pattern: the longer alternative is
      // tried where the shorter ends inside a word.
      {"whole word, alternatives",
       kWords,
       "alpha|alphabet",
       kWholeWord,
       {{0, 5}, {11, 16}, {23, 31}, {33, 38}}},
      {"^ at each line start", kWords, "^\\w+", kIgnoreCase, {{0, 5}, {18, 22}, {33, 38}}},
      {"$ before CR LF", kWords, "\\w+$", kIgnoreCase, {{11, 16}, {23, 31}, {33, 38}}},
      // Not between CR and LF as well.
      {"empty matches of $", kWords, "$", kIgnoreCase, {{16, 16}, {31, 31}, {38, 38}}},
      {"empty matches of ^", kWords, "^", kIgnoreCase, {{0, 0}, {18, 18}, {33, 33}}},
      {". stops before CR", kWords, ".+", kIgnoreCase, {{0, 16}, {18, 31}, {33, 38}}},
      {"across a line end", kWords, "a\\r\\nb", kIgnoreCase, {{15, 19}}},
      // An empty match, then one from the same place that is not empty.
      {"empty and not", "abbc", "b*", kIgnoreCase, {{0, 0}, {1, 3}, {3, 3}, {4, 4}}},
      {"not found", kWords, "gamma", kIgnoreCase, {}},
      {"an empty text", "", "^", kIgnoreCase, {{0, 0}}},
      {"UTF-8", kAccents, "\u65e5\u672c", kIgnoreCase, {{13, 19}, {23, 29}}},
      {"UTF-8, whole word", kAccents, "\u65e5\u672c", kWholeWord, {{23, 29}}},
      {". takes é whole", kAccents, "caf.", kMatchCase, {{0, 5}}},
      {"é is a letter", kAccents, "\\w+$", kIgnoreCase, {{6, 11}, {23, 29}}},
      {"é is a letter, whole word", kAccents, "caf", kWholeWord, {}},
      {"É and é, case ignored", kAccents, "CAF\u00c9", kIgnoreCase, {{0, 5}, {6, 11}}},
      {"É and é, match case", kAccents, "CAF\u00c9", kMatchCase, {}},
      // Only CR LF ends a line: neither its CR nor its LF alone does.
      {"blanks at a line's end", kCrLfLines, "\\s+$", kIgnoreCase, {{3, 5}, {18, 19}}},
      {"no line start before an LF", kCrLfLines, "\\r^", kIgnoreCase, {}},
      {"no line end after a CR", kCrLfLines, "$\\n", kIgnoreCase, {}},
      {"blanks or none at each line's end",
       kCrLfLines,
       "\\s*$",
       kIgnoreCase,
       {{3, 5}, {5, 5}, {10, 10}, {15, 15}, {18, 19}, {19, 19}, {22, 22}}},
      // The text's last CR LF ends its last line: no line follows it.
      {"$ at each of five lines",
       kCrLfLines,
       "$",
       kIgnoreCase,
       {{5, 5}, {10, 10}, {15, 15}, {19, 19}, {22, 22}}},
      {"the text's end after the last line", kCrLfLines, "\\z", kIgnoreCase, {}},
      {"the last line end itself", kCrLfLines, "y\\r\\n", kIgnoreCase, {{21, 24}}},
      // Whole word: no word character before the match nor after it,
      // whatever the match starts or ends with.
      {"whole word, starting with punctuation",
       "istype(A,/obj/item/weapon) x/obj/item /obj/items /obj/item",
       "/obj/item",
       kWholeWord,
       {{9, 18}, {49, 58}}},
      {"whole word, punctuation alone", "a+b a++b (+)", "\\+", kWholeWord, {{10, 11}}},
      {"whole word, the underscore is a word character", "a_b b _b", "b", kWholeWord, {{4, 5}}},
      // What the search puts around a pattern for whole word leaves the
      // pattern's own quoting and comments as they were.
      {"whole word, an open quote", "a+b (a+b", "\\Qa+b", kWholeWord, {{0, 3}, {5, 8}}},
      {"whole word, an open comment", "beta betas", "(?x)beta # the word", kWholeWord, {{0, 4}}},
      {"whole word after leading options", "beta betas", "(*UCP)beta", kWholeWord, {{0, 4}}},
      // A byte that is not UTF-8 is a place no match crosses.
      {"a stray byte",
       "ab\xff"
       "cd",
       "\\w+|.",
       kIgnoreCase,
       {{0, 2}, {3, 5}}},
  };
  for (const FindAllCase& c : cases) {
    Regex regex(c.pattern, c.options);
    EXPECT_EQ(Describe(FindAll(regex, c.text)), Describe(c.expected)) << c.name;
  }
}

struct FindCase {
  const char* name;
  const char* pattern;
  RegexOptions options;
  Position from;
  bool not_empty;
  std::optional<TextMatch> expected;
};

TEST(RegexSearch, FindsForwardSeeingTheTextBefore) {
  const std::vector<FindCase> cases = {
      {"from inside a match", "beta", kIgnoreCase, 7, false, TextMatch{18, 22}},
      {"none after", "beta", kIgnoreCase, 23, false, std::nullopt},
      {"an empty match where it starts", "^", kIgnoreCase, 18, false, TextMatch{18, 18}},
      {"passing over it", "^", kIgnoreCase, 18, true, TextMatch{33, 33}},
      {"not empty there", "\\w*", kIgnoreCase, 18, true, TextMatch{18, 22}},
      {"\\b sees the letter before", "\\blphabet", kIgnoreCase, 24, false, std::nullopt},
      {"without it", "lphabet", kIgnoreCase, 24, false, TextMatch{24, 31}},
      {"whole word sees it too", "lphabet", kWholeWord, 24, false, std::nullopt},
  };
  for (const FindCase& c : cases) {
    Regex regex(c.pattern, c.options);
    const std::optional<TextMatch> found = regex.Find(kWords, c.from, c.not_empty);
    EXPECT_EQ(Describe(found ? Matches{*found} : Matches{}),
              Describe(c.expected ? Matches{*c.expected} : Matches{}))
        << c.name;
  }
}

struct FindLastCase {
  const char* name;
  std::string_view text;
  const char* pattern;
  Position to;
  bool not_empty;
  std::optional<TextMatch> expected;
};

// Blocks of one byte and of four start every search back inside a line: the
// matches are still counted from the line's start.
TEST(RegexSearch, FindsBackwardsTheLastMatchEndingInTime) {
  std::string long_line = "beta ";
  long_line.append(300, 'x').append(" beta");
  const std::vector<FindLastCase> cases = {
      {"the last word", kWords, "\\w+", 38, false, TextMatch{33, 38}},
      // The word before, not the tail of the one the search starts in.
      {"from inside a word", kWords, "\\w+", 30, false, TextMatch{18, 22}},
      {"ending there", kWords, "beta", 22, false, TextMatch{18, 22}},
      {"ending one byte late", kWords, "beta", 21, false, TextMatch{6, 10}},
      {"from the start", kWords, "alpha", 5, false, TextMatch{0, 5}},
      {"nothing before", kWords, "alpha", 4, false, std::nullopt},
      {"an empty match where it starts", kWords, "^", 18, false, TextMatch{18, 18}},
      {"passing over it", kWords, "^", 18, true, TextMatch{0, 0}},
      {"passing over the only one", kWords, "$", 16, true, std::nullopt},
      {"the empty match before", kWords, "$", 31, true, TextMatch{16, 16}},
      {"over blocks of a long line", long_line, "beta", 308, false, TextMatch{0, 4}},
      {"across lines", kWords, "a\\r\\nb", 38, false, TextMatch{15, 19}},
  };
  for (const FindLastCase& c : cases) {
    for (const Position block : {Position{1}, Position{4}, Regex::kFirstBlockBytes}) {
      Regex regex(c.pattern, kIgnoreCase);
      const std::optional<TextMatch> found = regex.FindLast(c.text, c.to, c.not_empty, block);
      EXPECT_EQ(Describe(found ? Matches{*found} : Matches{}),
                Describe(c.expected ? Matches{*c.expected} : Matches{}))
          << c.name << ", blocks of " << block;
    }
  }
}

struct ErrorCase {
  const char* pattern;
  RegexOptions options;
  const char* message;
  Position offset;
};

TEST(RegexSearch, RefusedPatternsGivePcreMessageAndOffset) {
  const std::vector<ErrorCase> cases = {
      {"a(b", kIgnoreCase, "missing closing parenthesis", 3},
      // The offset counts characters, and whole word leaves it the user's.
      {"\u65e5\u672c(", kIgnoreCase, "missing closing parenthesis", 3},
      {"a(b", kWholeWord, "missing closing parenthesis", 3},
      {"*a", kIgnoreCase, "quantifier does not follow a repeatable item", 0},
      {"[z-a]", kIgnoreCase, "range out of order in character class", 3},
  };
  for (const ErrorCase& c : cases) {
    try {
      Regex regex(c.pattern, c.options);
      ADD_FAILURE() << c.pattern << " compiled";
    } catch (const RegexError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.pattern;
      EXPECT_EQ(error.Offset(), c.offset) << c.pattern;
    }
  }
}

// A define of many lines up to its #undef, found by a group repeated lazily.
std::string LongDefine() {
  std::string text = "x\r\n#define X \\\r\n";
  for (int i = 0; i < 100'000; ++i) text += "a\r\n";
  return text + "#undef X\r\n";
}
constexpr const char* kDefineToUndef = "#define(.|\\s)*?#undef";

// The JIT's stack holds no match this long: PCRE2's interpreter finds it.
TEST(RegexSearch, GoesOnWithoutTheJitWhereItsStackRunsOut) {
  const std::string text = LongDefine();
  Regex regex(kDefineToUndef, kMatchCase);
  const std::optional<TextMatch> found = regex.Find(text, 0);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->start, 3);
  EXPECT_EQ(found->end, static_cast<Position>(text.size()) - 4);
}

// One try longer than a slice: the break between slices runs inside it, and
// stops it when it answers so.
TEST(RegexSearch, BreaksInsideALongTry) {
  const std::string text = LongDefine();
  for (const bool go_on : {true, false}) {
    int breaks = 0;
    SearchSlices slices([&](Position) {
      ++breaks;
      return go_on;
    });
    Regex regex(kDefineToUndef, kMatchCase, &slices);
    const std::optional<TextMatch> found = regex.Find(text, 0);
    EXPECT_EQ(found.has_value(), go_on);
    EXPECT_EQ(slices.Stopped(), !go_on);
    EXPECT_GE(breaks, 1);
    if (go_on) {
      EXPECT_EQ(found->end, static_cast<Position>(text.size()) - 4);
    } else {
      EXPECT_EQ(breaks, 1);
    }
  }
}

TEST(RegexSearch, SearchGivenUpGivesPcreMessage) {
  const std::string text = std::string(40, 'a') + "b";
  Regex regex("(a|aa)+$", kMatchCase);
  try {
    regex.Find(text, 0);
    ADD_FAILURE() << "the search ended";
  } catch (const RegexError& error) {
    EXPECT_STREQ(error.what(), "match limit exceeded");
    EXPECT_EQ(error.Offset(), std::nullopt);
  }
}

}  // namespace
}  // namespace velkaro
