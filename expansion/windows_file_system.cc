#include "expansion/windows_file_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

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

// An open without access rights asks nothing of the file's sharing, so it
// reaches a file that another program holds open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A text that `fill(buffer, size)` writes, answering its length, or the size
// it needs (the closing null counted) when the buffer is too small, or 0 when
// it fails: then nothing.
template <typename Fill>
std::optional<std::wstring> SystemText(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD needed = fill(text.data(), static_cast<DWORD>(text.size()));
    if (needed == 0) return std::nullopt;
    const bool fits = needed < text.size();
    text.resize(needed);
    if (fits) return text;
  }
}

// The full path in the form that lifts the length limit. The system resolves
// relative names, dots and both separators as it always would; names it maps
// to devices (\\.\NUL) and texts already in a long form are left as it gives
// them.
std::wstring LongPath(std::string_view path) {
  std::wstring wide = WidePath(path);
  std::optional<std::wstring> full = SystemText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
  if (!full) return wide;  // Let the open report what is wrong with it.
  if (full->starts_with(LR"(\\?\)") || full->starts_with(LR"(\\.\)")) return std::move(*full);
  if (full->starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full->substr(2);
  return LR"(\\?\)" + *full;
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
  const UniqueHandle file = Open(path, 0, kShareAll);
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
  std::optional<std::wstring> current =
      SystemText([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
  if (!current) return ShownPath(path);
  if (current->empty() || !IsSeparator(current->back())) current->push_back(L'\\');
  return Utf8(*current) + ShownPath(path);
}

std::string WindowsFileSystem::RealPath(std::string_view path) {
  const UniqueHandle file = Open(path, 0, kShareAll);
  if (!file.valid()) return FullPath(path);
  const std::optional<std::wstring> real = SystemText([&](wchar_t* buffer, DWORD size) {
    return ::GetFinalPathNameByHandleW(file.get(), buffer, size,
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  if (!real) return FullPath(path);
  // The system answers in the long form; paths are shown in the usual one.
  std::wstring_view shown = *real;
  if (shown.starts_with(LR"(\\?\UNC\)")) return R"(\\)" + Utf8(shown.substr(8));
  if (shown.starts_with(LR"(\\?\)")) shown.remove_prefix(4);
  return Utf8(shown);
}

}  // namespace velkaro
