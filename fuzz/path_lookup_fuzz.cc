// ExtractFolder on arbitrary bytes, and LocateFile over a small fixture tree
// with names built from tokens: folders and files in several letter cases,
// both separators, dots, links, a FIFO, a device and a folder that looks like
// a file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expansion/path_lookup.h"
#include "expansion/posix_file_system.h"
#include "fuzz/fuzz_check.h"
#include "tests/fault/fault_support.h"
#include "tests/test_support.h"

namespace {

using velkaro::ExtractFolder;
using velkaro::IsSeparator;
using velkaro::kPathErrorMessage;
using velkaro::LocateFile;
using velkaro::PosixFileSystem;

class CountingMessages : public velkaro::MessageSink {
 public:
  void Show(std::string_view text) override {
    FUZZ_CHECK(text == kPathErrorMessage);
    ++shown;
  }
  int shown = 0;
};

// The fixture sits two levels below the temporary folder, and names climb at
// most two levels, so no lookup ever leaves the temporary folder.
constexpr std::string_view kFixture = "l1/top";
constexpr int kMostClimbs = 2;

struct Fixture {
  velkaro::test::TempTree tree;
  std::string root = (tree.root() / kFixture).string();
  // Every regular file's content is its own name within the fixture.
  std::vector<std::string> contents;
  // Lives across inputs, so its cached folder listings are put to the test.
  PosixFileSystem shared_fs;

  Fixture() {
    const std::string at = std::string(kFixture) + "/";
    for (const char* file :
         {"a.dm", "sub/World.dm", "sub/deep/c.dm", "Dup.dm", "dup.DM", "folder.dm/a.dm"}) {
      tree.Write(at + file, file);
      contents.emplace_back(file);
    }
    velkaro::fault::MakeFifo(tree, at + "pipe.dm");
    velkaro::fault::MakeLink(tree, at + "zero.dm", "/dev/zero");
    velkaro::fault::MakeLink(tree, at + "link.dm", "a.dm");
    velkaro::fault::MakeLink(tree, at + "sub/up.dm", "../a.dm");
    velkaro::fault::MakeLink(tree, at + "dangling.dm", "nowhere.dm");
    velkaro::fault::MakeLink(tree, at + "loop.dm", "loop.dm");
    if (::chdir(root.c_str()) != 0) std::abort();
  }
};

Fixture* fixture = nullptr;

// Decodes the bytes into a path text and a folder text. One token ends the
// path; texts that start with a separator are put under the fixture's root.
std::pair<std::string, std::string> Decode(std::string_view bytes) {
  static const std::vector<std::string> tokens = {
      "/",       "\\",       ".",           "..",      "a.dm",  "A.DM",        "sub",
      "SUB",     "World.dm", "world.DM",    "deep",    "C.dm",  "Dup.dm",      "DUP.dm",
      "pipe.dm", "zero.dm",  "folder.dm",   "link.dm", "up.dm", "dangling.dm", "loop.dm",
      "top",     "x",        fixture->root, ""};
  const std::size_t split = tokens.size();
  std::string texts[2];
  int text = 0;
  int climbs = 0;
  for (const unsigned char byte : bytes) {
    const std::size_t token = byte % (tokens.size() + 1);
    if (token == split) {
      text = 1;
      continue;
    }
    if (tokens[token] == ".." && ++climbs > kMostClimbs) continue;
    texts[text] += tokens[token];
  }
  for (std::string& decoded : texts) {
    if (!decoded.empty() && IsSeparator(decoded.front())) decoded.insert(0, fixture->root);
  }
  return {texts[0], texts[1]};
}

void CheckExtractFolder(std::string_view path) {
  CountingMessages messages;
  const std::string folder = ExtractFolder(path, messages);
  FUZZ_CHECK(path.substr(0, folder.size()) == folder);
  const std::string_view rest = path.substr(folder.size());
  FUZZ_CHECK(rest.find_first_of("\\/") == std::string_view::npos);
  if (folder.empty()) {
    FUZZ_CHECK(messages.shown == 1);
  } else {
    FUZZ_CHECK(IsSeparator(folder.back()));
    FUZZ_CHECK(messages.shown == 0);
  }
}

void CheckLocateFile(const std::string& path, const std::string& folder) {
  CountingMessages messages;
  const auto found = LocateFile(path, folder, messages, fixture->shared_fs);

  CountingMessages fresh_messages;
  PosixFileSystem fresh;
  FUZZ_CHECK(LocateFile(path, folder, fresh_messages, fresh) == found);

  if (!found) {
    // The climb passed the top folder, which shows the message once.
    FUZZ_CHECK(messages.shown == 1);
    FUZZ_CHECK(!fresh.IsFile(path));
    FUZZ_CHECK(!fresh.IsFile(folder + path));
    return;
  }
  FUZZ_CHECK(messages.shown == 0);
  // The path itself, or the path joined to the folder or one of its parents.
  if (*found != path) {
    FUZZ_CHECK(found->size() > path.size());
    const std::size_t prefix = found->size() - path.size();
    FUZZ_CHECK(found->compare(prefix, path.size(), path) == 0);
    FUZZ_CHECK(folder.compare(0, prefix, *found, 0, prefix) == 0);
    FUZZ_CHECK(prefix == folder.size() || IsSeparator((*found)[prefix - 1]));
  }
  // A found path names one of the fixture's regular files, which opens.
  try {
    const velkaro::FileContent content = fresh.ReadFile(*found);
    bool known = false;
    for (const std::string& expected : fixture->contents) known |= content.View() == expected;
    FUZZ_CHECK(known);
  } catch (const velkaro::FileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    FUZZ_CHECK(!"a found file must open");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Fixture instance;
  fixture = &instance;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckExtractFolder(rest);
  } else {
    const auto [path, folder] = Decode(rest);
    CheckLocateFile(path, folder);
  }
  return 0;
}
