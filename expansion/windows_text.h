// Texts crossing into and out of the Windows API, which speaks UTF-16.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// A path text as UTF-16, each name in it (what lies between separators) read
// as UTF-8 where its bytes are valid UTF-8, else in the system's ANSI code
// page, the code page projects were written in: a folder named on the wide
// command line and a name an include line wrote in the code page meet in one
// path text.
std::wstring WidePath(std::string_view path);

// A text as UTF-16: its valid UTF-8 as UTF-8, the bytes between in the
// system's ANSI code page, so that a line after a UTF-8 path (an origin) keeps
// the letters of both.
std::wstring WideText(std::string_view text);

// UTF-16 as UTF-8, the encoding of every text the program shows.
std::string Utf8(std::wstring_view text);

// A UTF-8 text in the system's ANSI code page, as main's argv holds the
// arguments: what the code page lacks becomes its best fit or '?'.
std::string AnsiText(std::string_view utf8);

// A command line split into its arguments as CommandLineToArgvW splits it,
// each in UTF-8, so that no name is lost to the ANSI code page. That is the
// shell's rule and Qt's; the C runtime's argv differs on "" inside quotes,
// which there gives a quote and stays quoted, here a quote and ends the
// quoted part.
std::vector<std::string> Utf8Arguments(const wchar_t* command_line);

// This process's arguments, the program's name first, by Utf8Arguments.
std::vector<std::string> ProgramArguments();

// A path text as error texts name it: by the same rule as WidePath, in UTF-8.
std::string ShownPath(std::string_view path);

// The system's own message for a Windows error code, in UTF-8, without the
// line break that ends it.
std::string SystemMessage(unsigned long code);

}  // namespace velkaro
