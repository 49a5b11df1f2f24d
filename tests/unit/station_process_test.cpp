// SPDX-License-Identifier: GPL-3.0-or-later
// Stations as separate processes on one library, on a folder whose file
// system refuses every byte-range lock (a shim loaded into each process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "storage/library_file.h"
#include "support/child_process.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ChildProcess;

// `delay_ms` for each record read or written, as on a slow share.
std::vector<std::string> WithoutFileLocks(int delay_ms = 0) {
  // A program built with the address sanitizer would refuse a library loaded before its own.
  return {std::string("LD_PRELOAD=") + NO_FILE_LOCKS_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
          "NO_FILE_LOCKS_DELAY_MS=" + std::to_string(delay_ms)};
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
  ASSERT_TRUE(first.Send() && second.Send());  // both stations end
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

struct RaceFigures {
  int pairs = 0;
  int double_editors = 0;  // both stations in Edit mode at once
  int no_editor = 0;       // neither
};

// Pairs of stations started at the same instant on a fresh library, each pair
// running until both have chosen their mode.
RaceFigures RacePairs(int pairs, bool network, int delay_ms) {
  RaceFigures figures;
  for (int i = 0; i < pairs; ++i) {
    testing::TempDir dir;
    const std::string path = dir.file("SHARED.ZOR");
    testing::WriteBytes(path, testing::LibraryBytes({testing::RecordBytes::Blank().record_count(1).title("One")}));
    std::vector<std::string> argv = {STATION_START_PATH, dir.path().string(), "SHARED.ZOR"};
    if (!network) argv.push_back("network-off");
    ChildProcess a(argv, WithoutFileLocks(delay_ms));
    ChildProcess b(argv, WithoutFileLocks(delay_ms));
    if (!a.started() || !b.started() || !a.Send() || !b.Send()) {
      ADD_FAILURE() << "the stations did not start";
      return figures;
    }
    std::vector<std::string> messages;
    const std::string a_mode = ModeAfterMessages(a, UntilMessageOrMode(a, messages), messages);
    const std::string b_mode = ModeAfterMessages(b, UntilMessageOrMode(b, messages), messages);
    a.Send(), b.Send();
    EXPECT_EQ(a.Wait(), 0) << a.Errors();
    EXPECT_EQ(b.Wait(), 0) << b.Errors();
    EXPECT_TRUE(a_mode.rfind("mode: ", 0) == 0) << a_mode;
    EXPECT_TRUE(b_mode.rfind("mode: ", 0) == 0) << b_mode;
    ++figures.pairs;
    const int editors = (a_mode == "mode: edit") + (b_mode == "mode: edit");
    figures.double_editors += editors == 2;
    figures.no_editor += editors == 0;
  }
  return figures;
}

// Two stations deciding at the same instant on a share without byte-range
// locks, with the network setting on and off, on a quick share and on one
// taking 20 ms for each record read or written: never two editors, always one.
// VANTREL_RACE_PAIRS sets the pairs of each case (bench/editor_race.sh
// measures 200); without it a few, to keep the test quick.
TEST(StationProcesses, WithoutFileLocksTwoStationsDecidingAtOnceNeverBothEdit) {
  const char* asked = std::getenv("VANTREL_RACE_PAIRS");
  const int measured = asked ? std::atoi(asked) : 0;
  struct Case {
    bool network;
    int delay_ms;
    int quick_pairs;
  } cases[] = {{true, 0, 20}, {true, 20, 4}, {false, 0, 20}, {false, 20, 4}};
  for (const Case& c : cases) {
    const std::string what = std::string("network setting ") + (c.network ? "on" : "off") + ", " +
                             std::to_string(c.delay_ms) + " ms per record read/write";
    SCOPED_TRACE(what);
    const RaceFigures f = RacePairs(measured > 0 ? measured : c.quick_pairs, c.network, c.delay_ms);
    std::cout << what << ": " << f.double_editors << " double editors, " << f.no_editor << " with no editor, in "
              << f.pairs << " pairs\n";
    EXPECT_EQ(f.double_editors, 0);
    EXPECT_EQ(f.no_editor, 0);
  }
}

}  // namespace
}  // namespace vantrel
