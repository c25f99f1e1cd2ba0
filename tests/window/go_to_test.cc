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
  std::optional<GoToRequest> expected;
};

TEST(ParseGoTo, ReadsLinesAndFileLines) {
  const std::vector<ParseCase> cases{
      {"12", GoToRequest{"", 12}},
      {"  7\t", GoToRequest{"", 7}},
      {"/src/code/foo.dm:12", GoToRequest{"/src/code/foo.dm", 12}},
      {"code\\modules\\mob\\mob.dm:123:error: undefined var",
       {{"code\\modules\\mob\\mob.dm", 123}}},
      {"foo.dm:12:5: warning", GoToRequest{"foo.dm", 12}},
      {" foo.dm : 9 ", GoToRequest{"foo.dm", 9}},
      {"C:\\proj\\code\\foo.dm:12", GoToRequest{"C:\\proj\\code\\foo.dm", 12}},
      {"c:/proj/foo.dm:3:error: x", GoToRequest{"c:/proj/foo.dm", 3}},
      // A one-letter file, not a drive: no separator follows the colon.
      {"a:4", GoToRequest{"a", 4}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"0", std::nullopt},
      {"foo.dm:0", std::nullopt},
      {"-3", std::nullopt},
      {"+3", std::nullopt},
      {"12abc", std::nullopt},
      {"foo.dm", std::nullopt},
      {"foo.dm:", std::nullopt},
      {"foo.dm:x12", std::nullopt},
      {"foo.dm:12abc:error", std::nullopt},
      {":12", std::nullopt},
      {"C:\\proj\\foo.dm", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(ParseGoTo(c.text), c.expected) << c.text;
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
      {"/q/Code/Sub/B.dm", 1, 0, std::nullopt},
      {"/p/Code/Sub/B.dm/x", 1, 0, std::nullopt},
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
    EXPECT_EQ(FindShownLine(origins_, kViewLines, c.path, c.line, c.from), c.expected)
        << c.path << ":" << c.line << " from " << c.from;
  }
}

}  // namespace
}  // namespace velkaro
