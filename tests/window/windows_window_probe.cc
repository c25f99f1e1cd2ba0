// Reads back what a running program shows, from outside it, as the system
// tells any other program: the tests of the real window under Wine drive it
// with the X server's input and read it with this.
//
// Usage:
//   windows_window_probe windows TITLE   every visible top-level window
//                                        captioned TITLE: "window W H at X Y
//                                        as HANDLE", its client area's size,
//                                        its place on the screen and its
//                                        handle (in hexadecimal)
//   windows_window_probe clipboard       the clipboard's text, as UTF-8
// Exit status: 0 when something was found, 1 when not, 2 for a usage error.
//
// Qt's widgets have no windows of their own to read, and UI Automation,
// which reads Qt's accessible tree, hangs in Wine's server for it as soon as
// it steps below the window: what the window shows is copied to the
// clipboard with its own keys and read from there.

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

std::wstring Wide(const char* text) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
  return wide;
}

struct Search {
  std::wstring title;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<Search*>(search_address);
  std::wstring caption(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()))));
  if (::IsWindowVisible(window) && caption == search.title) search.found.push_back(window);
  return TRUE;
}

int PrintWindows(const char* title) {
  Search search{Wide(title), {}};
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
  for (HWND window : search.found) {
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    std::printf("window %ld %ld at %ld %ld as %llx\n", client.right, client.bottom, origin.x,
                origin.y,
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  }
  return search.found.empty() ? 1 : 0;
}

int PrintClipboard() {
  if (!::OpenClipboard(nullptr)) return 1;
  int status = 1;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      const std::string bytes = Utf8(text);
      // The text's own line ends, not the C library's translation of them.
      _setmode(_fileno(stdout), _O_BINARY);
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
      ::GlobalUnlock(data);
      status = 0;
    }
  }
  ::CloseClipboard();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "windows") == 0) return PrintWindows(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) return PrintClipboard();
  std::fputs("usage: windows_window_probe windows TITLE | clipboard\n", stderr);
  return 2;
}
