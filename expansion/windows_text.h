// Texts crossing into and out of the Windows API, which speaks UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// A path text as UTF-16: read as UTF-8 where the bytes are valid UTF-8,
// else in the system's ANSI code page, the code page projects were written in.
std::wstring WidePath(std::string_view path);

// UTF-16 as UTF-8, the encoding of every text the program shows.
std::string Utf8(std::wstring_view text);

// A UTF-8 text in the system's ANSI code page, as main's argv holds the
// arguments: what the code page lacks becomes its best fit or '?'.
std::string AnsiText(std::string_view utf8);

// A command line split into its arguments as the C runtime splits it, each
// in UTF-8, so that no name is lost to the ANSI code page.
std::vector<std::string> Utf8Arguments(const wchar_t* command_line);

// This process's arguments, the program's name first, by Utf8Arguments.
std::vector<std::string> ProgramArguments();

// A path text as error texts name it: by the same rule as WidePath, in UTF-8.
std::string ShownPath(std::string_view path);

// The system's own message for a Windows error code, in UTF-8, without the
// line break that ends it.
std::string SystemMessage(unsigned long code);

}  // namespace velkaro
