#include "expansion/file_system.h"

namespace velkaro {
namespace {

FileError Describe(std::string_view what, std::string_view full_path, std::string_view reason) {
  std::string text(what);
  text.append(" \"").append(full_path).append("\". ").append(reason);
  return FileError(text);
}

}  // namespace

FileError CannotOpen(std::string_view full_path, std::string_view reason) {
  return Describe("Cannot open file", full_path, reason);
}

FileError CannotRead(std::string_view full_path, std::string_view reason) {
  return Describe("Cannot read file", full_path, reason);
}

}  // namespace velkaro
