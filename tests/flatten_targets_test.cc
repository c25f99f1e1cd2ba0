// The flattener's targets made outside its main.cc, as any other user of the
// library makes them: each must be defined with its declaration to link.

#include "flatten/flatten_targets.h"

#include <gtest/gtest.h>

#include <string>

#include "expansion/path_lookup.h"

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

}  // namespace
}  // namespace velkaro
