#include "expansion/windows_file_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "expansion/ascii.h"
#include "expansion/windows_text.h"

namespace velkaro {
namespace {

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The full path in the form that lifts the length limit. The system resolves
// relative names, dots and both separators as it always would; names it maps
// to devices (\\.\NUL) and texts already in a long form are left as it gives
// them.
std::wstring LongPath(std::string_view path) {
  std::wstring wide = WidePath(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (needed == 0) return wide;  // Let the open report what is wrong with it.
    if (needed < full.size()) {
      full.resize(needed);
      break;
    }
    full.resize(needed);
  }
  if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)")) return full;
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

UniqueHandle Open(std::string_view path, DWORD access, DWORD share) {
  return UniqueHandle(::CreateFileW(LongPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// A regular file on a disk: not a device, pipe or console behind a file name,
// and not a folder.
bool IsDiskFile(const UniqueHandle& file, BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileType(file.get()) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(file.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

}  // namespace

std::unique_ptr<FileSystem> NativeFileSystem() { return std::make_unique<WindowsFileSystem>(); }

bool WindowsFileSystem::IsFile(std::string_view path) {
  if (path.empty() || IsSeparator(static_cast<unsigned char>(path.back()))) return false;
  // An open without access rights asks nothing of the file's sharing, so a
  // file that another program holds open still exists.
  const UniqueHandle file = Open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  BY_HANDLE_FILE_INFORMATION info;
  return file.valid() && IsDiskFile(file, info);
}

FileContent WindowsFileSystem::ReadFile(std::string_view path) {
  const UniqueHandle file = Open(path, GENERIC_READ, FILE_SHARE_READ);
  // The error is taken before FullPath, whose calls may change it.
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    throw CannotOpen(FullPath(path), SystemMessage(error));
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsDiskFile(file, info)) throw CannotOpen(FullPath(path), "Not a regular file");

  FileContent content;
  content.id = {info.dwVolumeSerialNumber, Join(info.nFileIndexHigh, info.nFileIndexLow)};
  const std::uint64_t claimed = Join(info.nFileSizeHigh, info.nFileSizeLow);
  if (claimed > SIZE_MAX) throw CannotRead(FullPath(path), "Not enough memory to read the file");
  const ReadSome read_some = [&](char* into, std::size_t count) {
    // One call reads at most what a DWORD counts.
    constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
    DWORD got = 0;
    if (!::ReadFile(file.get(), into, static_cast<DWORD>(std::min(count, kMaxChunk)), &got,
                    nullptr)) {
      const DWORD error = ::GetLastError();
      throw CannotRead(FullPath(path), SystemMessage(error));
    }
    return static_cast<std::size_t>(got);
  };
  try {
    ReadToEnd(static_cast<std::size_t>(claimed), read_some, content);
  } catch (const std::bad_alloc&) {
    throw CannotRead(FullPath(path), "Not enough memory to read the file");
  }
  return content;
}

std::string WindowsFileSystem::FullPath(std::string_view path) {
  // Rooted (\x, \\server\share) and drive-qualified (C:\x, C:x) texts are
  // kept as written; anything else is relative to the current directory.
  const bool rooted = !path.empty() && IsSeparator(static_cast<unsigned char>(path.front()));
  if (rooted || StartsWithDriveLetter(path)) return ShownPath(path);
  std::wstring current(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
    if (needed == 0) return ShownPath(path);
    if (needed < current.size()) {
      current.resize(needed);
      break;
    }
    current.resize(needed);
  }
  if (current.empty() || !IsSeparator(current.back())) current.push_back(L'\\');
  return Utf8(current) + ShownPath(path);
}

}  // namespace velkaro
