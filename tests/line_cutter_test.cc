#include "expansion/line_cutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkaro {
namespace {

std::vector<std::string> Cut(std::string_view content) {
  LineCutter cutter(content);
  std::vector<std::string> lines;
  std::string_view line;
  while (cutter.Next(line)) lines.emplace_back(line);
  return lines;
}

struct CutCase {
  std::string content;
  std::vector<std::string> lines;
};

TEST(LineCutter, CutsAtEveryKindOfLineEnd) {
  using namespace std::string_literals;
  const CutCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"\r\n\n", {"", ""}},
      {"\r", {""}},
      {"  indented\t \r\n", {"  indented\t "}},
      {"\xEF\xBB\xBF"
       "first\nsecond",
       {"\xEF\xBB\xBF"
        "first",
        "second"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(c.content), c.lines) << c.content;
}

TEST(LineCutter, EndsTheContentAtTheFirstNul) {
  using namespace std::string_literals;
  const CutCase cases[] = {
      {"a\0b\nc"s, {"a"}},
      {"ab\r\ncd\0ef\ngh"s, {"ab", "cd"}},
      {"ab\n\0cd"s, {"ab"}},
      {"\0abc"s, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(c.content), c.lines) << c.content;
}

TEST(LineCutter, FinalLineEndMakesNoDifference) {
  EXPECT_EQ(Cut("one\r\ntwo\r\n"), Cut("one\r\ntwo"));
  EXPECT_EQ(Cut("one\ntwo\n"), Cut("one\ntwo"));
}

// The content is scanned in blocks: each kind of line end, with the line
// before it of every length across two blocks, cuts as a byte-by-byte cut
// does, whether the CR and LF of a pair fall in one block or two.
TEST(LineCutter, CutsAlikeWhereverALineEndFallsAgainstTheBlocks) {
  const auto by_bytes = [](std::string_view content) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (content[i] != '\r' && content[i] != '\n') {
        line.push_back(content[i]);
        continue;
      }
      if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
  };
  for (std::size_t length = 0; length < 140; ++length) {
    for (const std::string_view end : {"\r\n", "\n", "\r", "\r\r\n", "\n\r"}) {
      const std::string line(length, static_cast<char>('a' + length % 26));
      const std::string content = line + std::string(end) + line + "\r\nlast\r\n";
      EXPECT_EQ(Cut(content), by_bytes(content)) << length << " " << end.size();
    }
  }
}

// Every line is told whether it holds the include marker, as IsIncludeLine
// tells it, wherever the marker falls against the blocks the content is
// scanned in, and however the content ends.
TEST(LineCutter, TellsEachLineWhetherItHoldsTheIncludeMarker) {
  using namespace std::string_literals;
  std::vector<std::string> contents = {
      "#include \"a.dm\"",
      "#include \"",
      "#include ",
      "##include \"a\"\n# include \"b\"\n#\n#include\r\"c\"\r\n",
      "x\r#include \"a\"\r\n#include \"b\"\n\n#include \"c\"",
      "#incl\0ude \"a\"\n"s,
      "#include \"a\"\0\n#include \"b\"\n"s,
  };
  for (std::size_t offset = 0; offset < 80; ++offset) {
    const std::string before(offset, offset % 3 ? 'x' : '#');
    contents.push_back(before + "#include \"a.dm\"\r\n" + before + "\n" + before + "#include \"");
    contents.push_back(before + "\r\n" + std::string(offset % 17, 'y') + "#include \"b\"\r");
  }
  for (const std::string& content : contents) {
    LineCutter cutter(content);
    std::string_view line;
    std::size_t marked = 0;
    while (cutter.Next(line)) {
      EXPECT_EQ(cutter.HoldsIncludeMarker(), IsIncludeLine(line)) << content << " | " << line;
      marked += cutter.HoldsIncludeMarker();
    }
    EXPECT_EQ(marked == 0, content.find(kIncludeMarker) >= ShownContent(content).size()) << content;
  }
}

TEST(LineCutter, KeepsLongLinesAndArbitraryBytesWhole) {
  std::string long_line(5'000'000, 'x');
  long_line[12345] = '\xFF';
  const auto lines = Cut(long_line + "\r\n\x80\x81\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], long_line);
  EXPECT_EQ(lines[1], "\x80\x81");
}

}  // namespace
}  // namespace velkaro
