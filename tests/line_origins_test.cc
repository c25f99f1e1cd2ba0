#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expansion/file_system.h"
#include "expansion/include_walk.h"
#include "tests/test_support.h"

namespace velkaro {
namespace {

using Events = std::vector<std::string>;

// Logs each call with the number of code lines appended before it, so the
// log shows where in the view each stretch starts; and whether the contents
// of the files begun still hold their text when their end or the run's
// failure is told, as a target that reads them as they come relies on.
class LoggedOrigins : public LineOrigins {
 public:
  explicit LoggedOrigins(const CodeView& code) : code_(code) {}
  void FileLookedUp(std::size_t entry, std::size_t depth,
                    std::optional<std::string_view> full_path) override {
    Log("looked up entry " + std::to_string(entry) + " depth " + std::to_string(depth) + " " +
        (full_path ? std::string(*full_path) : "not found"));
  }
  void FileBegins(std::size_t entry, std::size_t depth, std::string_view full_path,
                  std::string_view content) override {
    Log("begins entry " + std::to_string(entry) + " depth " + std::to_string(depth) + " " +
        std::string(full_path) + " (" + std::to_string(content.size()) + " bytes)");
    open_.push_back({content, std::string(content)});
  }
  void LinesFrom(std::size_t line) override { Log("from line " + std::to_string(line)); }
  void FileEnds() override {
    Log(ContentsHeld() ? "ends" : "ends, a content gone");
    open_.pop_back();
  }
  void RunFails() override {
    Log(ContentsHeld() ? "fails" : "fails, a content gone");
    open_.clear();
  }

  Events events;

 private:
  struct Open {
    std::string_view content;
    std::string text;
  };
  bool ContentsHeld() const {
    for (const Open& file : open_) {
      if (file.content != file.text) return false;
    }
    return true;
  }
  void Log(const std::string& what) {
    std::string event = "@";
    event.append(std::to_string(code_.LineCount())).append(" ").append(what);
    events.push_back(std::move(event));
  }
  const CodeView& code_;
  std::vector<Open> open_;
};

TEST(LineOriginsTest, EveryStretchOfLinesIsToldWhereItComesFrom) {
  const test::TempTree tree;
  tree.Write("p/main.dme", "m1\n#include \"code\\a.dm\"\n#include \"maps\\x.dmp\"\nm4\n");
  tree.Write("p/code/a.dm", "a1\r\na2\r\n");
  tree.Write("p/last.dme", "z\n");
  test::Recorder recorder;
  LoggedOrigins origins(recorder.code);
  recorder.files.Append(tree.Path("p/main.dme"));
  recorder.files.Append(tree.Path("p/last.dme"));
  WalkTargets targets = recorder.Targets();
  targets.origins = &origins;
  const auto fs = NativeFileSystem();

  ExpandFileList(targets, *fs);

  EXPECT_EQ(origins.events,
            (Events{
                "@0 looked up entry 0 depth 0 " + tree.Path("p/main.dme"),
                "@0 begins entry 0 depth 0 " + tree.Path("p/main.dme") + " (49 bytes)",
                "@1 looked up entry 2 depth 1 " + tree.Path("p/code\\a.dm"),
                "@1 begins entry 2 depth 1 " + tree.Path("p/code\\a.dm") + " (8 bytes)",
                "@3 ends",
                "@3 from line 3",
                "@3 from line 4",
                "@4 ends",
                "@4 looked up entry 1 depth 0 " + tree.Path("p/last.dme"),
                "@4 begins entry 1 depth 0 " + tree.Path("p/last.dme") + " (2 bytes)",
                "@5 ends",
            }));
  // Being told changes nothing of the run itself.
  EXPECT_EQ(recorder.code.lines, (std::vector<std::string>{"m1", "a1", "a2", "m4", "z"}));
  EXPECT_EQ(recorder.progress.size(), 6u);
}

// A file found is told as found before it is read, so a file that then
// ends the run (here by closing a cycle) is known as found; a file not found
// is told as such. The run's failure is told instead of the files' ends.
TEST(LineOriginsTest, ARunEndedByAnErrorTellsNoEndOfTheFilesItLeft) {
  const test::TempTree tree;
  tree.Write("main.dme", "m1\n#include \"Main.dme\"\n");
  tree.Write("other.dme", "o1\n#include \"gone.dm\"\n");
  test::Recorder recorder;
  LoggedOrigins origins(recorder.code);
  WalkTargets targets = recorder.Targets();
  targets.origins = &origins;
  const auto fs = NativeFileSystem();

  recorder.files.Append(tree.Path("main.dme"));
  EXPECT_THROW(ExpandFileList(targets, *fs), IncludeCycleError);
  recorder.files.Append(tree.Path("other.dme"));
  EXPECT_THROW(ExpandCodeFile(tree.Path("other.dme"), tree.Folder(), 2, targets, *fs), FileError);
  EXPECT_EQ(origins.events,
            (Events{
                "@0 looked up entry 0 depth 0 " + tree.Path("main.dme"),
                "@0 begins entry 0 depth 0 " + tree.Path("main.dme") + " (23 bytes)",
                "@1 looked up entry 1 depth 1 " + tree.Path("Main.dme"),
                "@1 fails",
                "@1 looked up entry 2 depth 0 " + tree.Path("other.dme"),
                "@1 begins entry 2 depth 0 " + tree.Path("other.dme") + " (22 bytes)",
                "@2 looked up entry 3 depth 1 not found",
                "@2 fails",
            }));
}

}  // namespace
}  // namespace velkaro
