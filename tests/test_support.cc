#include "tests/test_support.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace velkaro::test {

TempTree::TempTree() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory reports a name already taken, so two trees never share
  // a folder however the names fall.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("velkaro-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      root_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempTree::~TempTree() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::Write(std::string_view relative, std::string_view bytes) const {
  const std::filesystem::path path = root_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}

std::string TempTree::Native(std::string_view relative) const {
  return (root_ / relative).make_preferred().string();
}

std::string TempTree::MakeFolder(std::string_view relative) const {
  const std::filesystem::path path = root_ / relative;
  std::filesystem::create_directories(path);
  return path.string();
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace velkaro::test
