#include "window_test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "scintilla_code_view.h"

namespace velkaro::testing {

ProjectTree::ProjectTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velkaro-window-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  folder_ = pattern + "/";
}

ProjectTree::~ProjectTree() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string ProjectTree::Folder() const { return folder_; }

std::string ProjectTree::Write(std::string_view relative, std::string_view content) const {
  const std::string path = Path(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string StoredText(const ScintillaCodeView& view) {
  const auto length = static_cast<std::size_t>(view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  std::string text(length + 1, '\0');
  view.SendScintilla(QsciScintillaBase::SCI_GETTEXT, length + 1, text.data());
  text.resize(length);
  return text;
}

CurrentDirectory::CurrentDirectory(const std::string& folder)
    : saved_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() { std::filesystem::current_path(saved_); }

}  // namespace velkaro::testing
