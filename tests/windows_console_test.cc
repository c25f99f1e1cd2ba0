// The flattener's output and errors in a console: the console shows UTF-16,
// so every line must reach it as its letters, whatever the console's code
// page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flatten/output_stream.h"
#include "tests/test_support.h"

namespace velkaro {
namespace {

// The rows of the console's screen from the top, trailing blanks cut.
std::vector<std::wstring> ScreenRows(HANDLE screen, short count) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  EXPECT_TRUE(::GetConsoleScreenBufferInfo(screen, &info));
  std::vector<std::wstring> rows;
  for (short row = 0; row < count; ++row) {
    std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), {0, row},
                                  &read);
    text.resize(read);
    text.erase(text.find_last_not_of(L' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

TEST(WindowsConsoleTest, EachLineShowsItsLettersWhateverTheConsolesCodePage) {
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console to be had";
  // A code page with neither the lambda nor the Windows-1252 letters' bytes.
  ::SetConsoleOutputCP(437);
  const HANDLE screen =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  // The descriptor owns the handle from here.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(screen), _O_BINARY);
  ASSERT_GE(fd, 0);
  {
    OutputStream out(fd);
    out.WriteLine("caf\xC3\xA9 \xCE\xBB");                  // UTF-8
    out.WriteLine("C:\\\xC3\xBC ber\\a.dm:1:", "caf\xE9");  // a path, then a Windows-1252 line
    out.WriteLine("plain");
    out.Flush();
  }
  // Standard error, which the errors go to, in the same console.
  const int error_fd = ::_dup(2);
  ASSERT_EQ(::_dup2(fd, 2), 0);
  WriteError("velkaro-flatten: Cannot open file \"C:\\\xC3\xBC ber\\x.dm\".\n");
  ::_dup2(error_fd, 2);
  ::_close(error_fd);
  EXPECT_EQ(ScreenRows(screen, 4),
            (std::vector<std::wstring>{
                L"caf\u00e9 \u03bb",
                L"C:\\\u00fc ber\\a.dm:1:caf\u00e9",
                L"plain",
                L"velkaro-flatten: Cannot open file \"C:\\\u00fc ber\\x.dm\".",
            }));
  ::_close(fd);
  ::FreeConsole();
}

// A handle closed with its owner.
using OwnedHandle = std::unique_ptr<void, decltype(&::CloseHandle)>;
OwnedHandle Own(HANDLE handle) { return {handle, &::CloseHandle}; }

// The flattener beside the tests in the build tree, run in this process's
// console with its standard output and error on SCREEN; gives its exit code.
DWORD RunFlattener(HANDLE screen, const std::wstring& arguments) {
  std::vector<wchar_t> self(MAX_PATH * 4);
  EXPECT_GT(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())), 0u);
  const std::filesystem::path flattener =
      std::filesystem::path(self.data()).parent_path().parent_path() / "flatten" /
      "velkaro-flatten.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = screen;
  startup.hStdError = screen;
  std::wstring command = L"\"" + flattener.wstring() + L"\" " + arguments;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    ADD_FAILURE() << "cannot start " << flattener;
    return ~DWORD{0};
  }
  const OwnedHandle child = Own(process.hProcess);
  const OwnedHandle thread = Own(process.hThread);
  ::WaitForSingleObject(child.get(), 30'000);
  DWORD code = ~DWORD{0};
  ::GetExitCodeProcess(child.get(), &code);
  return code;
}

// The help and the counts, too, reach a console as their letters, in a code
// page (EBCDIC) whose bytes are not even ASCII's.
TEST(WindowsConsoleTest, TheFlattenersHelpAndCountsShowTheirLettersWhateverTheCodePage) {
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console to be had";
  if (!::SetConsoleOutputCP(37)) GTEST_SKIP() << "no EBCDIC code page";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  test::TempTree tree;
  const std::string root = tree.Write("root.dme", "one line\n");
  const struct {
    std::wstring arguments;
    std::vector<std::wstring> rows;
  } cases[] = {
      {L"--help",
       {L"Usage: velkaro-flatten [--list | --tree | --origins | --definitions |",
        L"                        --chain DMPATH | --duplicates] [--stats] ROOT..."}},
      {L"--stats \"" + std::filesystem::path(root).wstring() + L"\"",
       {L"one line", L"Line Count: 1", L"Total Bytes: 10", L"Total Files: 1"}},
  };
  for (const auto& c : cases) {
    const HANDLE made = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    const OwnedHandle screen = Own(made);
    EXPECT_EQ(RunFlattener(screen.get(), c.arguments), 0u) << c.rows.front();
    EXPECT_EQ(ScreenRows(screen.get(), static_cast<short>(c.rows.size())), c.rows);
  }
  ::FreeConsole();
}

}  // namespace
}  // namespace velkaro
