// Go to without its box: what a typed text asks for, and where the origins
// show a line of a file.

#include "window/code_view/go_to.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velkaro {

void PrintTo(const GoToRequest& request, std::ostream* out) {
  *out << '"' << request.path << "\" line " << request.line;
}

namespace {

struct ParseCase {
  std::string text;
  std::vector<GoToRequest> expected;
};

TEST(ParseGoTo, ReadsLinesAndFileLines) {
  const std::vector<ParseCase> cases{
      {"12", {{"", 12}}},
      {"  7\t", {{"", 7}}},
      {"/src/code/foo.dm:12", {{"/src/code/foo.dm", 12}}},
      {"code\\modules\\mob\\mob.dm:123:error: undefined var",
       {{"code\\modules\\mob\\mob.dm", 123}}},
      // The column could be the line of a file whose name ends in ":12".
      {"foo.dm:12:5: warning", {{"foo.dm:12", 5}, {"foo.dm", 12}}},
      {" foo.dm : 9 ", {{"foo.dm", 9}}},
      {"C:\\proj\\code\\foo.dm:12", {{"C:\\proj\\code\\foo.dm", 12}}},
      {"c:/proj/foo.dm:3:error: x", {{"c:/proj/foo.dm", 3}}},
      {"a:4", {{"a", 4}}},
      // A folder whose name holds a colon, or a colon and digits.
      {"/p/a:b/x.dm:2", {{"/p/a:b/x.dm", 2}}},
      {"/p/a:1:b/x.dm:2", {{"/p/a:1:b/x.dm", 2}, {"/p/a", 1}}},
      // The linters' form, with or without a column and a message.
      {"code/foo.dm, line 12, column 5: error: x", {{"code/foo.dm", 12}}},
      {"code/foo.dm, line 12", {{"code/foo.dm", 12}}},
      {"code/foo.dm,line 12: x", {{"code/foo.dm", 12}}},
      {"code/a, b.dm, line 3", {{"code/a, b.dm", 3}}},
      {"foo.dm(12)", {{"foo.dm", 12}}},
      {"code\\foo.dm (12): error: x", {{"code\\foo.dm", 12}}},
      {"", {}},
      {"   ", {}},
      {"0", {}},
      {"foo.dm:0", {}},
      {"-3", {}},
      {"+3", {}},
      {"12abc", {}},
      {"foo.dm", {}},
      {"foo.dm:", {}},
      {"foo.dm:x12", {}},
      {"foo.dm:12abc:error", {}},
      {":12", {}},
      {"C:\\proj\\foo.dm", {}},
      {"99999999999999999999999999", {}},
      {"foo.dm, line", {}},
      {"foo.dm, lines 12", {}},
      {"foo.dm, line 12 x", {}},
      {", line 12", {}},
      {"foo.dm()", {}},
      {"foo.dm(12", {}},
      {"foo.dm(12) x", {}},
      {"foo.dm(0)", {}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(ParseGoTo(c.text), c.expected) << c.text;
}

// A pasted text of many ":N"s: the longest few readings, not all of them.
TEST(ParseGoTo, KeepsTheLongestFewReadings) {
  std::string text = "x";
  for (int i = 0; i < 1000; ++i) text += ":1";
  const std::vector<GoToRequest> readings = ParseGoTo(text);
  ASSERT_EQ(readings.size(), 16u);
  EXPECT_EQ(readings.front().path, text.substr(0, text.size() - 2));
  EXPECT_EQ(readings.back().path, text.substr(0, text.size() - 32));
}

// Where the lines of a run like this one came from, view lines from 0:
//   0    /p/Code/main.dme:1
//   1-2  /p/Code/Sub/B.dm:1-2     (main.dme's line 2 includes it)
//   3    /p/Code/main.dme:3
//   4-5  /p/Code/Sub/B.dm:1-2     (main.dme's line 4 includes it again)
//   6    /p/Code/world/../mobs/h.dm:1  (main.dme's line 5)
//   7-8  /p/Code/main.dme:6-7
//   9-10 C:\Proj\code\win.dm:1-2  (a second root, as Windows names it)
class ShownLineTest : public testing::Test {
 protected:
  void SetUp() override {
    origins_.FileBegins(0, 0, "/p/Code/main.dme");
    origins_.FileBegins(1, 1, "/p/Code/Sub/B.dm");
    origins_.FileEnds();
    origins_.LinesFrom(3, 3);
    origins_.FileBegins(2, 4, "/p/Code/Sub/B.dm");
    origins_.FileEnds();
    origins_.LinesFrom(6, 5);
    origins_.FileBegins(3, 6, "/p/Code/world/../mobs/h.dm");
    origins_.FileEnds();
    origins_.LinesFrom(7, 6);
    origins_.FileEnds();
    origins_.FileBegins(4, 9, "C:\\Proj\\code\\win.dm");
    origins_.FileEnds();
  }

  static constexpr std::size_t kViewLines = 11;
  LineOriginTable origins_;
};

struct ShownLineCase {
  std::string path;
  std::size_t line;
  std::size_t from;
  std::optional<std::size_t> expected;
};

TEST_F(ShownLineTest, FindsTheNextPlaceShowingTheLine) {
  const std::vector<ShownLineCase> cases{
      {"/p/Code/main.dme", 1, 0, 0},
      {"/p/Code/main.dme", 3, 0, 3},
      {"/p/Code/main.dme", 7, 0, 8},
      // Every place from the first at or after `from`, wrapping around.
      {"/p/Code/Sub/B.dm", 2, 0, 2},
      {"/p/Code/Sub/B.dm", 2, 2, 2},
      {"/p/Code/Sub/B.dm", 2, 3, 5},
      {"/p/Code/Sub/B.dm", 2, 6, 2},
      {"/p/Code/Sub/B.dm", 1, 11, 1},
      // Trailing parts by whole components, in any letter case, either slash.
      {"code\\sub\\b.DM", 1, 2, 4},
      {"SUB/B.dm", 1, 0, 1},
      {"\\sub\\b.dm", 1, 0, 1},
      {"b.dm", 2, 0, 2},
      {"./Sub//B.dm", 2, 0, 2},
      {"ub/b.dm", 1, 0, std::nullopt},
      {"b", 1, 0, std::nullopt},
      {"/p/Code/Sub/B.dm/x", 1, 0, std::nullopt},
      // An absolute path from another machine: the trailing part it shares.
      {"/q/Code/Sub/B.dm", 1, 0, 1},
      {"C:\\work\\p\\code\\mobs\\h.dm", 1, 0, 6},
      {"/home/ci/p/CODE/main.dme", 3, 0, 3},
      {"/home/ci/p/code/nothing.dm", 1, 0, std::nullopt},
      // Read by name: the compiler's path and the recorded one both match.
      {"code\\mobs\\h.dm", 1, 0, 6},
      {"/p/Code/world/../mobs/h.dm", 1, 0, 6},
      {"world\\h.dm", 1, 0, std::nullopt},
      // A Windows path, whole or in part; the last stretch ends with the view.
      {"C:\\Proj\\code\\win.dm", 2, 0, 10},
      {"c:/proj/CODE/WIN.dm", 1, 0, 9},
      {"code/win.dm", 3, 0, std::nullopt},
      // Lines the file has but the view does not show from it.
      {"/p/Code/main.dme", 2, 0, std::nullopt},
      {"/p/Code/main.dme", 4, 0, std::nullopt},
      {"/p/Code/main.dme", 5, 0, std::nullopt},
      {"/p/Code/main.dme", 8, 0, std::nullopt},
      {"/p/Code/Sub/B.dm", 3, 0, std::nullopt},
      {"", 1, 0, std::nullopt},
      {"/", 1, 0, std::nullopt},
  };
  for (const ShownLineCase& c : cases) {
    const std::vector<GoToRequest> readings{{c.path, c.line}};
    EXPECT_EQ(FindShownLine(origins_, kViewLines, readings, c.from), c.expected)
        << c.path << ":" << c.line << " from " << c.from;
  }
}

// Files named as the view shows them, one line each:
//   0  /srv/a/caf\xE9.dm   (not UTF-8: shown as Windows-1252, "café.dm")
//   1  /srv/a/\xC3\x84rger.dm   (UTF-8, "Ärger.dm")
//   2  /srv/a:1/x.dm
//   3  /srv/tg/code/mob/mob.dm
//   4  /srv/tg/code/other/mob.dm
struct ReadingsCase {
  std::vector<GoToRequest> readings;
  std::optional<std::size_t> expected;
};

TEST(FindShownLine, ComparesNamesAsShownAndTakesTheFirstReadingThatNamesAFile) {
  LineOriginTable origins;
  const std::vector<std::string> files{"/srv/a/caf\xE9.dm", "/srv/a/\xC3\x84rger.dm",
                                       "/srv/a:1/x.dm", "/srv/tg/code/mob/mob.dm",
                                       "/srv/tg/code/other/mob.dm"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    origins.FileBegins(i, i, files[i]);
    origins.FileEnds();
  }
  const std::vector<ReadingsCase> cases{
      {{{"/srv/a/caf\xC3\xA9.dm", 1}}, 0},
      {{{"CAF\xC3\x89.DM", 1}}, 0},
      {{{"\xC3\xA4rger.dm", 1}}, 1},
      {{{"\xC3\x84RGER.DM", 1}}, 1},
      // The longest path that names a file, though a shorter one does too.
      {{{"/srv/a:1/x.dm", 1}, {"/srv/a", 1}}, 2},
      {{{"/srv/b:1/x.dm", 1}, {"/srv/a", 1}}, 2},
      {{{"nowhere.dm", 1}, {"x.dm", 1}}, 2},
      // The first path that names a file is the one, though its line is not shown.
      {{{"x.dm", 2}, {"mob.dm", 1}}, std::nullopt},
      // From another machine: only the files with the longest shared trailing part.
      {{{"C:\\work\\tg\\code\\other\\mob.dm", 1}}, 4},
      {{{"/home/ci/tg/code/mob/mob.dm", 1}}, 3},
      {{{"/home/ci/tg/code/mob.dm", 1}}, 3},
      {{{"code/mob.dm", 1}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const ReadingsCase& c : cases) {
    EXPECT_EQ(FindShownLine(origins, files.size(), c.readings, 0), c.expected)
        << testing::PrintToString(c.readings);
  }
}

}  // namespace
}  // namespace velkaro
