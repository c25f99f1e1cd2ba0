#include "expansion/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it takes.
#include <shellapi.h>

#include <memory>
#include <stdexcept>

namespace velkaro {
namespace {

// MultiByteToWideChar over the whole text, appended to `wide`; false, and
// `wide` as it was, where flags reject it.
bool AppendWide(UINT code_page, DWORD flags, std::string_view text, std::wstring& wide) {
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  const std::size_t had = wide.size();
  wide.resize(had + static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(code_page, flags, text.data(), size, wide.data() + had, needed) ==
      needed) {
    return true;
  }
  wide.resize(had);
  return false;
}

// WideCharToMultiByte over the whole text.
std::string Narrow(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed =
      ::WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) {
    ::WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
  }
  return narrow;
}

// Where the name that starts at `start` ends: at the next separator, or the
// text's end. In the ANSI code page a double-byte letter's second byte may be
// a backslash, which separates nothing.
std::size_t NameEnd(std::string_view path, std::size_t start, bool ansi) {
  for (std::size_t i = start; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' || c == '/') return i;
    if (ansi && ::IsDBCSLeadByte(static_cast<BYTE>(c))) ++i;
  }
  return path.size();
}

// The length of the valid UTF-8 letter at `at`, or 0 where none starts.
std::size_t Utf8Letter(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  std::wstring ignored;
  return length == 1 || (at + length <= text.size() && AppendWide(CP_UTF8, MB_ERR_INVALID_CHARS,
                                                                  text.substr(at, length), ignored))
             ? length
             : 0;
}

struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

}  // namespace

std::wstring WidePath(std::string_view path) {
  std::wstring wide;
  if (AppendWide(CP_UTF8, MB_ERR_INVALID_CHARS, path, wide)) return wide;
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = NameEnd(path, start, false);
    if (!AppendWide(CP_UTF8, MB_ERR_INVALID_CHARS, path.substr(start, end - start), wide)) {
      end = NameEnd(path, start, true);
      if (!AppendWide(CP_ACP, 0, path.substr(start, end - start), wide)) {
        throw std::runtime_error("Cannot convert a path text to UTF-16");
      }
    }
    if (end < path.size()) wide.push_back(static_cast<wchar_t>(path[end]));
    start = end + 1;
  }
  return wide;
}

std::wstring WideText(std::string_view text) {
  std::wstring wide;
  if (AppendWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, wide)) return wide;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    while (end < text.size() && Utf8Letter(text, end) > 0) end += Utf8Letter(text, end);
    AppendWide(CP_UTF8, 0, text.substr(start, end - start), wide);
    start = end;
    while (end < text.size() && Utf8Letter(text, end) == 0) ++end;
    AppendWide(CP_ACP, 0, text.substr(start, end - start), wide);
    start = end;
  }
  return wide;
}

std::string Utf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }

std::string AnsiText(std::string_view utf8) { return Narrow(CP_ACP, WidePath(utf8)); }

std::vector<std::string> Utf8Arguments(const wchar_t* command_line) {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> wide(::CommandLineToArgvW(command_line, &count));
  if (!wide) throw std::runtime_error("Cannot split the command line");
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide.get()[i]));
  return arguments;
}

std::vector<std::string> ProgramArguments() { return Utf8Arguments(::GetCommandLineW()); }

std::string ShownPath(std::string_view path) { return Utf8(WidePath(path)); }

std::string SystemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreer> owned(buffer);
  if (length == 0) return "Windows error " + std::to_string(code);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  return Utf8(text);
}

}  // namespace velkaro
