// The demo project flattened on the machine's own file system: the same
// counts and list on every platform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expansion/file_system.h"
#include "expansion/include_walk.h"
#include "tests/test_support.h"

namespace velkaro {
namespace {

TEST(ExampleProjectTest, GivesTheSameCountsAndListEverywhere) {
  const std::string root = std::string(VELKARO_EXAMPLES_DIR) + "/demo/demo.dme";
  test::Recorder recorder;
  recorder.files.Append(root);
  const auto fs = NativeFileSystem();

  ExpandFileList(recorder.Targets(), *fs);

  ASSERT_FALSE(recorder.progress.empty());
  EXPECT_EQ(recorder.progress.back(), (test::Counts{24, 426, 7}));
  EXPECT_EQ(recorder.files.entries(),
            (std::vector<std::string>{root, "code\\_setup.dm", "code\\Mobs\\Human.dm",
                                      "human_procs.dm", "code\\world\\world.dm",
                                      "../mobs/human_procs.dm", "maps\\station.dmm"}));
  EXPECT_TRUE(recorder.messages.shown.empty());
}

}  // namespace
}  // namespace velkaro
