// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/timing_marks.h"

namespace vantrel {
namespace {

// Checks the timing log that the VANTREL_TIMING variable switches on, through a fixture that gives
// each test a log path of its own process and clears it before and after. The variable is looked
// up once and then remembered, so a test sets it first, calls ResetTimingMarks, and only then
// makes marks. The tests cover no log wanted, lines appended in order, and a path that cannot be
// opened.
class TimingMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("vantrel-marks-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file_);
  }
  void TearDown() override {
    ::unsetenv("VANTREL_TIMING");
    // Forgets the remembered setting after the variable is unset, so no later test inherits this
    // one's log.
    ResetTimingMarks();
    std::filesystem::remove(file_);
  }
  std::vector<std::string> Lines() const {
    std::ifstream in(file_);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::filesystem::path file_;
};

TEST_F(TimingMarksTest, UnsetOrEmptyWritesNothing) {
  // The null entry stands for an unset variable, as setenv needs a real string.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value) ::setenv("VANTREL_TIMING", value, 1);
    else ::unsetenv("VANTREL_TIMING");
    ResetTimingMarks();
    TimingMark("command start");
    { TimingWait wait("message"); }
    EXPECT_FALSE(std::filesystem::exists(file_));
  }
  // Read once: a variable set after the first mark changes nothing.
  ::setenv("VANTREL_TIMING", file_.c_str(), 1);
  TimingMark("late");
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(TimingMarksTest, SetAppendsMonotonicLinesInOrder) {
  {
    std::ofstream before(file_);
    before << "1 earlier run\n";
  }
  ::setenv("VANTREL_TIMING", file_.c_str(), 1);
  ResetTimingMarks();
  TimingMark("command start");
  { TimingWait wait("message"); }
  TimingMark("list-shown");
  const std::vector<std::string> lines = Lines();
  // One line from before, two single marks, and a begin and end pair from the scoped wait: 1 + 2 +
  // 2.
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("1 earlier run", lines[0]);  // appended, never truncated
  const std::vector<std::string> names = {"command start", "wait-begin message", "wait-end message", "list-shown"};
  long long previous = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    std::istringstream in(lines[i + 1]);
    long long ns = 0;
    in >> ns;
    std::string name;
    std::getline(in >> std::ws, name);
    EXPECT_EQ(names[i], name);
    EXPECT_GT(ns, 0);
    // Equal times pass, since two marks may fall on the same clock reading.
    EXPECT_GE(ns, previous) << lines[i + 1];
    previous = ns;
  }
}

TEST_F(TimingMarksTest, AFileThatCannotBeOpenedIsIgnored) {
  ::setenv("VANTREL_TIMING", (file_ / "no" / "such" / "folder").c_str(), 1);
  ResetTimingMarks();
  TimingMark("command start");  // neither a crash nor a file
  EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
}  // namespace vantrel
