#include "expansion/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace velkaro {
namespace {

// Whatever the ANSI code page, every argument comes whole, in UTF-8.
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

}  // namespace
}  // namespace velkaro
