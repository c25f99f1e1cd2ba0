#include "expansion/path_lookup.h"

#include <gtest/gtest.h>

#include <set>

#include "expansion/file_system.h"
#include "tests/memory_file_system.h"
#include "tests/test_support.h"

namespace velkaro {
namespace {

using test::MemoryFileSystem;
using test::RecordingMessages;
using test::TempTree;

// A file system of empty files with the given names.
MemoryFileSystem FilesNamed(const std::set<std::string>& names) {
  MemoryFileSystem fs;
  for (const auto& name : names) fs.Add(name, "");
  return fs;
}

struct FolderCase {
  const char* path;
  const char* folder;
};

TEST(ExtractFolder, CutsAfterTheLastSeparator) {
  const FolderCase cases[] = {
      {"C:\\proj\\main", "C:\\proj\\"},
      {"C:\\proj\\code\\world", "C:\\proj\\code\\"},
      {"C:\\proj\\", "C:\\proj\\"},
      {"a\\b/c", "a\\b/"},
      {"code/maps\\start", "code/maps\\"},
      {"\\main", "\\"},
      {"/", "/"},
      {"dir//file", "dir//"},
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    EXPECT_EQ(ExtractFolder(c.path, messages), c.folder) << c.path;
    EXPECT_TRUE(messages.shown.empty()) << c.path;
  }
}

TEST(ExtractFolder, ShowsThePathErrorOnceWhereThereIsNoSeparator) {
  for (const char* path : {"main", "C:", ""}) {
    RecordingMessages messages;
    EXPECT_EQ(ExtractFolder(path, messages), "") << path;
    EXPECT_EQ(messages.shown, std::vector<std::string>{std::string(kPathErrorMessage)}) << path;
  }
  EXPECT_EQ(kPathErrorMessage,
            "A path error occured during parsing. Please check that your code compiles "
            "without any file errors in Dream Maker!");
}

TEST(LocateFile, TestsEveryLevelInOrderThenShowsThePathError) {
  MemoryFileSystem fs;
  RecordingMessages messages;
  EXPECT_EQ(LocateFile("C:\\proj\\code\\world", "C:\\proj\\code\\", messages, fs), std::nullopt);
  EXPECT_EQ(fs.calls, (std::vector<std::string>{
                          "IsFile C:\\proj\\code\\world",
                          "IsFile C:\\proj\\code\\C:\\proj\\code\\world",
                          "IsFile C:\\proj\\code\\world",
                          "IsFile C:\\proj\\C:\\proj\\code\\world",
                          "IsFile C:\\proj\\code\\world",
                          "IsFile C:\\C:\\proj\\code\\world",
                      }));
  EXPECT_EQ(messages.shown, std::vector<std::string>{std::string(kPathErrorMessage)});
}

struct LocateCase {
  const char* what;
  std::set<std::string> files;
  const char* path;
  const char* folder;
  std::optional<std::string> found;
  std::size_t messages;
};

TEST(LocateFile, FindsTheFirstExistingCandidate) {
  const LocateCase cases[] = {
      {"an existing path is given unchanged",
       {"C:\\proj\\main"},
       "C:\\proj\\main",
       "D:\\other\\",
       "C:\\proj\\main",
       0},
      {"a relative name is joined to the folder",
       {"C:\\proj\\code\\world"},
       "code\\world",
       "C:\\proj\\",
       "C:\\proj\\code\\world",
       0},
      {"the name under the current directory wins",
       {"code\\world", "C:\\proj\\code\\world"},
       "code\\world",
       "C:\\proj\\",
       "code\\world",
       0},
      {"a name is found one level up",
       {"C:\\proj\\world"},
       "world",
       "C:\\proj\\code\\",
       "C:\\proj\\world",
       0},
      {"a drive-letter name joined to the folder names nothing",
       {"C:\\lib\\x"},
       "C:\\proj\\C:\\lib\\x",
       "C:\\proj\\",
       std::nullopt,
       1},
      {"an empty folder tests the path twice, then fails", {}, "world", "", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs = FilesNamed(c.files);
    RecordingMessages messages;
    EXPECT_EQ(LocateFile(c.path, c.folder, messages, fs), c.found) << c.what;
    EXPECT_EQ(messages.shown.size(), c.messages) << c.what;
  }
}

TEST(LocateFile, EmptyFolderTestsThePathTwice) {
  MemoryFileSystem fs;
  RecordingMessages messages;
  LocateFile("world", "", messages, fs);
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"IsFile world", "IsFile world"}));
}

TEST(LocateFile, FoldersNeverCountAsFilesAtAnyLevel) {
  TempTree tree;
  tree.MakeFolder("proj/code/world");
  tree.MakeFolder("proj/world");
  const auto fs = NativeFileSystem();
  RecordingMessages messages;
  const std::string proj = tree.Folder() + "proj/";
  EXPECT_EQ(LocateFile(proj, proj, messages, *fs), std::nullopt);
  EXPECT_EQ(LocateFile("world", proj + "code/", messages, *fs), std::nullopt);
  EXPECT_EQ(LocateFile("code\\world", proj, messages, *fs), std::nullopt);
  EXPECT_EQ(messages.shown.size(), 3u);
}

TEST(LocateFile, FindsRealFilesThroughBackslashesAndLetterCase) {
  TempTree tree;
  tree.Write("proj/code/mobs/human.dm", "x");
  tree.Write("proj/world.dm", "w");
  const auto fs = NativeFileSystem();
  RecordingMessages messages;
  const std::string code = tree.Folder() + "proj\\code\\";
  EXPECT_EQ(LocateFile(code + "Mobs\\Human.dm", code, messages, *fs), code + "Mobs\\Human.dm");
  EXPECT_EQ(LocateFile("world.dm", code, messages, *fs), tree.Folder() + "proj\\world.dm");
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace velkaro
