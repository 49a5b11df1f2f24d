// Stations as separate processes on one library, on a folder whose file
// system refuses every byte-range lock (a shim loaded into each process).
#include <gtest/gtest.h>

#include <string>

#include "storage/library_file.h"
#include "support/child_process.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ChildProcess;

std::vector<std::string> WithoutFileLocks() {
  // A program built with the address sanitizer would refuse a library loaded before its own.
  return {std::string("LD_PRELOAD=") + NO_FILE_LOCKS_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// Reads what a started station prints until it shows a message (which then
// stands) or has chosen its mode (and ended). Returns that line.
std::string UntilMessageOrMode(ChildProcess& station, std::vector<std::string>& messages) {
  while (std::optional<std::string> line = station.ReadLine()) {
    if (line->rfind("message: ", 0) == 0) {
      messages.push_back(line->substr(9));
      return *line;
    }
    if (line->rfind("mode: ", 0) == 0) return *line;
  }
  return "ended: " + station.Errors();
}

// Each message it shows is read at once; the mode it ends in.
std::string ModeAfterMessages(ChildProcess& station, std::string line, std::vector<std::string>& messages) {
  while (line.rfind("message: ", 0) == 0) {
    station.Send();
    line = UntilMessageOrMode(station, messages);
  }
  return line;
}

// Two stations start on the library; the second decides while the first one's
// first message stands (the longest its user could leave it). At most one
// comes up in Edit mode, and the flag is set.
TEST(StationProcesses, WithoutFileLocksTwoStationsStartedTogetherGiveOneEditor) {
  testing::TempDir dir;
  const std::string path = dir.file("SHARED.ZOR");
  testing::WriteBytes(path, testing::LibraryBytes({testing::RecordBytes::Blank().record_count(1).title("One")}));
  ChildProcess first({STATION_START_PATH, dir.path().string(), "SHARED.ZOR"}, WithoutFileLocks());
  ChildProcess second({STATION_START_PATH, dir.path().string(), "SHARED.ZOR"}, WithoutFileLocks());
  ASSERT_TRUE(first.started() && second.started());
  std::vector<std::string> first_messages, second_messages;
  ASSERT_TRUE(first.Send());
  std::string first_line = UntilMessageOrMode(first, first_messages);
  ASSERT_TRUE(second.Send());
  std::string second_line = UntilMessageOrMode(second, second_messages);
  const std::string first_mode = ModeAfterMessages(first, first_line, first_messages);
  const std::string second_mode = ModeAfterMessages(second, second_line, second_messages);
  EXPECT_EQ(first.Wait(), 0) << first.Errors();
  EXPECT_EQ(second.Wait(), 0) << second.Errors();

  // The shim took the locks away: the first station said so.
  ASSERT_FALSE(first_messages.empty());
  EXPECT_NE(first_messages[0].find("offers no file locks"), std::string::npos) << first_messages[0];
  EXPECT_EQ(first_mode, "mode: edit");
  EXPECT_EQ(second_mode, "mode: view");
  EXPECT_TRUE(second_messages.empty()) << second_messages[0];
  EXPECT_EQ(testing::ReadBytes(path).substr(1311, 2), std::string(2, '\xff'));
}

}  // namespace
}  // namespace vantrel
