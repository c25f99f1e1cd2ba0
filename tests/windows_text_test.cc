#include "expansion/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace velkaro {
namespace {

// Whatever the ANSI code page, every argument comes whole, in UTF-8, split
// by CommandLineToArgvW's rule.
TEST(WindowsTextTest, ArgumentsAreSplitAndKeptInUtf8) {
  const struct {
    const wchar_t* command_line;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"velkaro-flatten.exe --tree \u65e5\u672c.dme",
       {"velkaro-flatten.exe", "--tree", "\xE6\x97\xA5\xE6\x9C\xAC.dme"}},
      {L"\"C:\\Program Files\\velkaro.exe\" \"caf\u00e9 \u00e9t\u00e9.dme\" -- \U0001F600.dm",
       {"C:\\Program Files\\velkaro.exe", "caf\xC3\xA9 \xC3\xA9t\xC3\xA9.dme", "--",
        "\xF0\x9F\x98\x80.dm"}},
      // CommandLineToArgvW's rule, not the C runtime's, which would give one
      // argument 'a"b c'.
      {L"x.exe \"a\"\"b c\"", {"x.exe", "a\"b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Arguments(c.command_line), c.arguments);
}

// What main's argv would hold: the code page's own bytes, '?' where it has
// no letter.
TEST(WindowsTextTest, AnsiTextIsTheCodePagesSpelling) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not Windows-1252";
  const struct {
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {"-qwindowtitle", "-qwindowtitle"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.dme", "??.dme"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiText(c.utf8), c.ansi) << c.utf8;
}

// A folder named in UTF-8 (from the wide command line) and a name written in
// the code page, joined, each keep their letters.
TEST(WindowsTextTest, EachNameOfAPathIsReadByItsOwnRule) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not Windows-1252";
  const struct {
    std::string path;
    std::wstring wide;
  } cases[] = {
      {"Z:\\\xC3\xBC ber\\sub\\caf\xE9.dm", L"Z:\\\u00fc ber\\sub\\caf\u00e9.dm"},
      {"C:/\xC3\xBC/caf\xE9/\xC3\xA9t\xC3\xA9.dm", L"C:/\u00fc/caf\u00e9/\u00e9t\u00e9.dm"},
      {"\xFC ber\\caf\xE9.dm", L"\u00fc ber\\caf\u00e9.dm"},
      {"\\\\srv\\\xFC\\\\x\\", L"\\\\srv\\\u00fc\\\\x\\"},
      {"caf\xC3\xA9.dm", L"caf\u00e9.dm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WidePath(c.path), c.wide) << c.path;
    EXPECT_EQ(ShownPath(c.path), Utf8(c.wide)) << c.path;
  }
}

// A line as the console shows it: its UTF-8, and the bytes between in the
// code page, as an origin's UTF-8 path before a line of a Windows-1252 file.
TEST(WindowsTextTest, TextKeepsItsUtf8AndReadsTheRestInTheCodePage) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not Windows-1252";
  const struct {
    std::string text;
    std::wstring wide;
  } cases[] = {
      {"caf\xC3\xA9 \xCE\xBB\n", L"caf\u00e9 \u03bb\n"},
      {"caf\xE9\n", L"caf\u00e9\n"},
      {"C:\\\xC3\xBC\\a.dm:1:caf\xE9 \xFC\xFC", L"C:\\\u00fc\\a.dm:1:caf\u00e9 \u00fc\u00fc"},
      {"\xA9\xC3", L"\u00a9\u00c3"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideText(c.text), c.wide) << c.text;
}

}  // namespace
}  // namespace velkaro
