// The flattener's targets made outside its main.cc, as any other user of the
// library makes them: each must be defined with its declaration to link.

#include "flatten/flatten_targets.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "expansion/include_walk.h"
#include "expansion/path_lookup.h"
#include "flatten/include_tree.h"
#include "tests/memory_file_system.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <fcntl.h>

#include "expansion/posix_descriptor.h"
#endif

namespace velkaro {
namespace {

TEST(StderrMessagesTest, ShowsEachMessageOnALineOfStandardErrorNamingTheProgram) {
  StderrMessages messages;
  testing::internal::CaptureStderr();
  messages.Show(kPathErrorMessage);
  messages.Show("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "velkaro-flatten: " + std::string(kPathErrorMessage) + "\nvelkaro-flatten: \n");
}

// The code view streams each line with its line feed, whether it fits in
// what is left of the buffer, fills it to the byte, or is longer than the
// whole buffer; the counts are the lines' with CR LF ends.
TEST(StreamCodeViewTest, WritesEveryLineWholeWhateverItsSizeAgainstTheBuffer) {
  constexpr std::size_t kRoom = OutputStream::kCapacity;
  const std::size_t sizes[] = {0, 5, kRoom - 7, 0, 1, kRoom - 1, kRoom, 3, kRoom + 1, 2 * kRoom, 0};
  std::string expected;
  std::size_t bytes = 0;
  // Standard output's descriptor, which the capture redirects.
  OutputStream out(1);
  StreamCodeView view(&out);
  testing::internal::CaptureStdout();
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const std::string line(sizes[i], static_cast<char>('a' + i));
    view.Append(line);
    expected.append(line).push_back('\n');
    bytes += line.size() + 2;
  }
  out.Flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  EXPECT_EQ(view.LineCount(), std::size(sizes));
  EXPECT_EQ(view.ByteCount(), bytes);
}

// What --tree writes for a run over the roots, and the error that ended it.
struct TreeRun {
  std::string tree;
  std::string error;
};

TreeRun RunTree(const std::vector<std::string>& roots, FileSystem& fs) {
  test::Recorder recorder;
  for (const std::string& root : roots) recorder.files.Append(root);
  // Standard output's descriptor, which the capture redirects.
  OutputStream out(1);
  IncludeTree tree(recorder.files, fs, out);
  WalkTargets targets = recorder.Targets();
  targets.origins = &tree;
  TreeRun run;
  testing::internal::CaptureStdout();
  try {
    ExpandFileList(targets, fs);
  } catch (const std::runtime_error& error) {
    run.error = error.what();
  }
  out.Flush();
  run.tree = testing::internal::GetCapturedStdout();
  return run;
}

// An entry whose file was found shows its path, even where the run ends on
// it; only a file not found shows "(not found)".
TEST(IncludeTreeTest, OnlyAFileNotFoundIsShownAsNotFound) {
  const struct {
    const char* what;
    std::vector<std::string> roots;
    std::string tree;
    std::string error;
  } cases[] = {
      {"an include cycle",
       {"/p/a.dm"},
       "/p/a.dm\t/p/a.dm\n  b.dm\t/p/b.dm\n    a.dm\t/p/a.dm\n",
       "Include cycle: \"/p/a.dm\" -> \"/p/b.dm\" -> \"/p/a.dm\""},
      {"a file that cannot be opened",
       {"/p/refuses.dme"},
       "/p/refuses.dme\t/p/refuses.dme\n  locked.dm\t/p/locked.dm\n",
       "Cannot open file \"/p/locked.dm\". The file is locked by another process"},
      {"a missing include",
       {"/p/main.dme"},
       "/p/main.dme\t/p/main.dme\n  gone.dm\t(not found)\n",
       "Cannot open file \"/p/gone.dm\". No such file or directory"},
      {"a missing root after a complete one",
       {"/p/leaf.dm", "/p/none.dme"},
       "/p/leaf.dm\t/p/leaf.dm\n/p/none.dme\t(not found)\n",
       "Cannot open file \"/p/none.dme\". No such file or directory"},
      {"a locked root",
       {"/p/locked.dm"},
       "/p/locked.dm\t/p/locked.dm\n",
       "Cannot open file \"/p/locked.dm\". The file is locked by another process"},
  };
  for (const auto& c : cases) {
    test::MemoryFileSystem fs;
    fs.Add("/p/a.dm", "#include \"b.dm\"\n");
    fs.Add("/p/b.dm", "#include \"a.dm\"\n");
    fs.Add("/p/leaf.dm", "l\n");
    fs.Add("/p/main.dme", "m\n#include \"gone.dm\"\n");
    fs.Add("/p/refuses.dme", "#include \"locked.dm\"\n");
    fs.AddUnopenable("/p/locked.dm", "The file is locked by another process");
    const TreeRun run = RunTree(c.roots, fs);
    EXPECT_EQ(run.tree, c.tree) << c.what;
    EXPECT_EQ(run.error, c.error) << c.what;
  }
}

#ifndef _WIN32
// The same on the disk, with a lock that keeps the walk out: a write lock on
// an open file of its own conflicts with the walk's read lock.
TEST(IncludeTreeTest, ALockedFileOnDiskShowsItsRealPath) {
  const test::TempTree tree;
  const std::string root = tree.Write("main.dme", "#include \"Locked.DM\"\n");
  const std::string locked = tree.Write("locked.dm", "l\n");
  const UniqueFd writer(::open(locked.c_str(), O_RDWR | O_CLOEXEC));
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(writer.get(), F_OFD_SETLK, &lock), 0);
  const auto fs = NativeFileSystem();

  const TreeRun run = RunTree({root}, *fs);

  EXPECT_EQ(run.tree, root + "\t" + root + "\n  Locked.DM\t" + locked + "\n");
  EXPECT_EQ(run.error, "Cannot open file \"" + tree.Path("Locked.DM") +
                           "\". The file is locked by another process");
}
#endif

}  // namespace
}  // namespace velkaro
