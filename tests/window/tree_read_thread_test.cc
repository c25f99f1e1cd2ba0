// The tree read on its own thread is the tree read in place: the same
// definitions, owners and places, across many batches and files.

#include "window/code_view/tree_read_thread.h"

#include <gtest/gtest.h>

#include <string>

namespace velkaro {
namespace {

// Feeds both readers the same run: enough lines and files for many batches,
// each file included in the one before and left again.
template <typename Reader>
void FeedRun(Reader& reader) {
  reader.Clear();
  for (int file = 0; file < 300; ++file) {
    reader.FileBegins("code/file" + std::to_string(file) + ".dm", {});
    for (int type = 0; type < 100; ++type) {
      reader.Read("/obj/t" + std::to_string(file) + "_" + std::to_string(type));
      reader.Read("\tvar/x = 1");
      reader.Read("\tproc/f()");
      reader.Read("\t\treturn " + std::string(static_cast<std::size_t>(type), 'x'));
    }
    if (file % 2 == 1) {
      reader.FileEnds();
      reader.LinesFrom(7);
      reader.Read("/mob/back" + std::to_string(file));
      reader.FileEnds();
    }
  }
}

TEST(TreeReadThreadTest, ReadsTheTreeAsTheReaderDoes) {
  dm::TreeReader direct;
  FeedRun(direct);
  dm::TreeReader threaded;
  TreeReadThread reading(threaded);
  FeedRun(reading);
  ASSERT_TRUE(reading.Finish());

  const dm::ObjectTree& expected = direct.Tree();
  const dm::ObjectTree& tree = threaded.Tree();
  ASSERT_EQ(tree.Definitions().size(), expected.Definitions().size());
  ASSERT_GT(tree.Definitions().size(), 80'000u);
  for (std::size_t id = 0; id < tree.Definitions().size(); ++id) {
    const dm::Definition& definition = tree.Definitions()[id];
    ASSERT_EQ(tree.PathOf(definition), expected.PathOf(expected.Definitions()[id]));
    ASSERT_EQ(definition.run_line(), expected.Definitions()[id].run_line());
    const dm::LinePlace place = tree.PlaceOf(definition.run_line());
    const dm::LinePlace expected_place = expected.PlaceOf(definition.run_line());
    ASSERT_EQ(tree.FileName(place.file), expected.FileName(expected_place.file));
    ASSERT_EQ(place.line, expected_place.line);
    ASSERT_EQ(tree.DefinitionAt(definition.run_line() + 1),
              expected.DefinitionAt(definition.run_line() + 1));
  }
}

}  // namespace
}  // namespace velkaro
