#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dm/scanner/line_scanner.h"

namespace velkaro::dm {
namespace {

// Each line as "[code]", its code between the indentation and code_end,
// after "inside " when it begins inside something.
std::vector<std::string> Describe(const std::vector<std::string>& lines) {
  std::vector<std::string> described;
  LexState state;
  for (const std::string& line : lines) {
    const LineScan scan = ScanLine(line, state);
    const std::size_t end = std::max(scan.code_end, scan.indent);
    described.push_back((scan.starts_inside ? "inside [" : "[") +
                        line.substr(scan.indent, end - scan.indent) + "]");
    state = scan.next;
  }
  return described;
}

struct ScanCase {
  std::vector<std::string> lines;
  std::vector<std::string> described;
};

TEST(DmScanner, FindsWhereEachLineBeginsAndItsCodeEnds) {
  const ScanCase cases[] = {
      // Indentation and trailing space.
      {{"obj", "\titem  ", "  \t var/x = 1 \t"}, {"[obj]", "[item]", "[var/x = 1]"}},
      {{"", "   ", "\t"}, {"[]", "[]", "[]"}},
      // Line comments end the code; slashes and quotes in strings do not.
      {{"/obj/item // a thing", "x = \"http://a\" // b", "y = 'a//b.dmi'"},
       {"[/obj/item]", "[x = \"http://a\"]", "[y = 'a//b.dmi']"}},
      {{"// only a comment", "x = 1/2"}, {"[]", "[x = 1/2]"}},
      // Block comments, on one line and across lines, nested.
      {{"a /* b */ c /* d */", "/* one */"}, {"[a /* b */ c]", "[]"}},
      {{"a /* b", "c */ d", "e"}, {"[a]", "inside [c */ d]", "[e]"}},
      {{"/* a /* b */ c", "d */ e", "f"}, {"[]", "inside [d */ e]", "[f]"}},
      {{"/* a */ */ b"}, {"[/* a */ */ b]"}},
      {{"\"/*\" x", "y"}, {"[\"/*\" x]", "[y]"}},
      // Escapes and expressions in strings.
      {{"x = \"a\\\"b /*\"", "y"}, {"[x = \"a\\\"b /*\"]", "[y]"}},
      {{"x = \"A [pick(\"red\",\"blue\")] sign\" // c", "y"},
       {"[x = \"A [pick(\"red\",\"blue\")] sign\"]", "[y]"}},
      {{"x = \"[l[1]] (\" // c", "y"}, {"[x = \"[l[1]] (\"]", "[y]"}},
      // An unended plain string ends with its line.
      {{"x = \"open", "y"}, {"[x = \"open]", "[y]"}},
      // Multi-line strings, whose lines start at column 0.
      {{"x = {\"<html>", "/obj/fake \"quoted\" // text", "\"} // done", "y"},
       {"[x = {\"<html>]", "inside [/obj/fake \"quoted\" // text]", "inside [\"}]", "[y]"}},
      {{"x = {\"a [f({\"b\"})] c\"}", "y"}, {"[x = {\"a [f({\"b\"})] c\"}]", "[y]"}},
      // Parentheses and brackets run a statement on.
      {{"x = list(", "/obj/a,", "  /obj/b)", "y"},
       {"[x = list(]", "inside [/obj/a,]", "inside [/obj/b)]", "[y]"}},
      {{"x = l[f(1,", "2)]", "y"}, {"[x = l[f(1,]", "inside [2)]]", "[y]"}},
      {{"x = \"(\" + '(' + f(\")\")", "y"}, {"[x = \"(\" + '(' + f(\")\")]", "[y]"}},
      {{"))] x", "y"}, {"[))] x]", "[y]"}},
      // A trailing backslash continues the line; in a comment it does not.
      {{"#define A \\", "  1", "b"}, {"[#define A \\]", "inside [1]", "[b]"}},
      {{"a // b \\", "c"}, {"[a]", "[c]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.lines), c.described) << c.lines.front();
}

// Where the scanner may read on past a line's end, what follows counts for
// nothing.
TEST(DmScanner, ReadsNothingOfWhatFollowsTheLine) {
  const std::string lines[] = {"",
                               "x",
                               "f(a, b",
                               "/obj/item/weapon/gun/energy/laser(",
                               "a /* b",
                               std::string(40, '(') + "\"",
                               "x = l[1] + list(2, 3, 4, 5, 6, 7)"};
  const LexState states[] = {{}, {.bracket_depth = 3}, {.in_multiline_string = true}};
  for (const std::string& line : lines) {
    for (const std::size_t cut : {std::size_t{0}, line.size() / 2, line.size()}) {
      const std::string text = line.substr(0, cut) + "(([\"(/*{})]'//" + std::string(40, '(');
      const std::string_view view(text.data(), cut);
      for (const LexState& state : states) {
        const LineScan alone = ScanLine(line.substr(0, cut), state);
        const LineScan read_on = ScanLine(view, state, text.data() + text.size());
        EXPECT_EQ(read_on.next, alone.next) << line << " cut at " << cut;
        EXPECT_EQ(read_on.code_end, alone.code_end) << line << " cut at " << cut;
        EXPECT_EQ(read_on.brace_opens, alone.brace_opens) << line << " cut at " << cut;
      }
    }
  }
}

// The scanner reads a line in blocks: whatever byte of a block a comment's,
// a string's or an escape's two bytes fall on, and whether or not it may
// read on past the line's end, a line scans the same. Each line is tried
// behind every count of filler bytes up to two of the widest blocks.
TEST(DmScanner, ScansALineTheSameWhereverItsBlocksBreak) {
  struct BlockCase {
    std::string line;
    LexState at_start;
    std::string code;
    LexState next;
    std::uint32_t brace_opens = 0;
    std::uint32_t brace_closes = 0;
  };
  const BlockCase cases[] = {
      {"x = 1 /* c */ y(", {}, "x = 1 /* c */ y(", {.bracket_depth = 1}},
      {"f(a, b) // g(", {}, "f(a, b)", {}},
      {"a /* b /* c */ (", {}, "a", {.comment_depth = 1}},
      {"b */ c */ d(", {.comment_depth = 2}, "b */ c */ d(", {.bracket_depth = 1}},
      {"x = \"a\\\"b(\" + f(", {}, "x = \"a\\\"b(\" + f(", {.bracket_depth = 1}},
      {"x = {\"a", {}, "x = {\"a", {.in_multiline_string = true}},
      {"b\" c\"} + g(", {.in_multiline_string = true}, "b\" c\"} + g(", {.bracket_depth = 1}},
      {"x = \"[f(\"[y]\")] (\" + l[", {}, "x = \"[f(\"[y]\")] (\" + l[", {.bracket_depth = 1}},
      // A slash stops a run of brackets: the closers before it close only
      // what was open.
      {"a)/(b", {}, "a)/(b", {.bracket_depth = 1}},
      {"))/((", {.bracket_depth = 1}, "))/((", {.bracket_depth = 2}},
      {"(a)/(b))/c", {}, "(a)/(b))/c", {}},
      {"'a(b.dmi' + (", {}, "'a(b.dmi' + (", {.bracket_depth = 1}},
      {"/obj{a = 1} {", {}, "/obj{a = 1} {", {}, 2, 1},
      {"x = 1 \\", {}, "x = 1 \\", {.continued = true}},
  };
  constexpr std::size_t kWidest = 32;
  for (const auto& c : cases) {
    for (std::size_t shift = 0; shift <= 2 * kWidest; ++shift) {
      const std::string filler(shift, 'x');
      const std::string line = "\t" + filler + c.line;
      const std::string text = line + "\r\n(/*\"{'" + std::string(kWidest, '(');
      for (const char* readable : {static_cast<const char*>(nullptr), text.data() + text.size()}) {
        const LineScan scan =
            ScanLine(std::string_view(text.data(), line.size()), c.at_start, readable);
        const std::string where = c.line + " behind " + std::to_string(shift) + " bytes";
        EXPECT_EQ(scan.indent, 1u) << where;
        EXPECT_EQ(line.substr(scan.indent, scan.code_end - scan.indent), filler + c.code) << where;
        EXPECT_EQ(scan.next, c.next) << where;
        EXPECT_EQ(scan.brace_opens, c.brace_opens) << where;
        EXPECT_EQ(scan.brace_closes, c.brace_closes) << where;
      }
    }
  }
}

TEST(DmScanner, CarriesTheStateToTheNextLine) {
  struct StateCase {
    std::string line;
    LexState at_start;
    LexState next;
  };
  const StateCase cases[] = {
      {"/* /* a */", {}, {.comment_depth = 1}},
      {"a */", {.comment_depth = 2}, {.comment_depth = 1}},
      {"x = {\"", {}, {.in_multiline_string = true}},
      {"\"} f(", {.in_multiline_string = true}, {.bracket_depth = 1}},
      {"\"", {.in_multiline_string = true}, {.in_multiline_string = true}},
      {"f(g[", {}, {.bracket_depth = 2}},
      {"])", {.bracket_depth = 2}, {}},
      {"f(\\", {}, {.bracket_depth = 1, .continued = true}},
      {"a", {.continued = true}, {}},
      {"f({\"", {}, {.in_multiline_string = true, .bracket_depth = 1}},
      {"/* ( {\" */", {}, {}},
  };
  for (const auto& c : cases) {
    const LineScan scan = ScanLine(c.line, c.at_start);
    EXPECT_EQ(scan.next, c.next) << c.line;
    EXPECT_EQ(scan.starts_inside, c.at_start.Inside()) << c.line;
  }
}

TEST(DmScanner, CountsTheCodesBraces) {
  struct BraceCase {
    std::string line;
    std::uint32_t opens;
    std::uint32_t closes;
    std::size_t first;
  };
  const std::size_t none = std::string_view::npos;
  const BraceCase cases[] = {
      {"/obj/item{name = \"x\"}", 1, 1, 9},
      {"{", 1, 0, 0},
      {"  } else {", 1, 1, 9},
      {"x = {\"{\"} // {", 0, 0, none},
      {"\"{\" /* } */ '{'", 0, 0, none},
      {"x = \"[list({})]\"", 0, 0, none},
      {"}}", 0, 2, none},
  };
  for (const auto& c : cases) {
    const LineScan scan = ScanLine(c.line, {});
    EXPECT_EQ(scan.brace_opens, c.opens) << c.line;
    EXPECT_EQ(scan.brace_closes, c.closes) << c.line;
    EXPECT_EQ(scan.first_brace, c.first) << c.line;
  }
}

TEST(DmScanner, TakesHugeAndDeeplyNestedLinesWhole) {
  std::string deep;
  for (int i = 0; i < 100'000; ++i) deep += "\"[";
  const LineScan nested = ScanLine(deep, {});
  EXPECT_EQ(nested.code_end, deep.size());
  EXPECT_EQ(nested.next, LexState{});

  const std::string comments(1'000'000, '/');
  EXPECT_EQ(ScanLine(comments, {.comment_depth = 1}).next.comment_depth, 1u);
  std::string opens;
  for (int i = 0; i < 500'000; ++i) opens += "/*";
  EXPECT_EQ(ScanLine(opens, {}).next.comment_depth, 500'000u);
  EXPECT_EQ(ScanLine(std::string(1'000'000, '('), {}).next.bracket_depth, 1'000'000u);
}

}  // namespace
}  // namespace velkaro::dm
