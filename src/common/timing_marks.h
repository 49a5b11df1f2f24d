// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks for timing the program from outside (bench/command_timing.sh). With
// VANTREL_TIMING naming a file ("2" for the standard error), each mark appends
// one line "<CLOCK_MONOTONIC nanoseconds> <name>" to it with a single write;
// without it a mark costs one test. The variable is read at the first mark.
// Marks belong where a command begins or ends, never inside its loops.
#include <string>
#include <utility>

namespace vantrel {

void TimingMark(const std::string& name);

// The marks the timing script looks for; `what` names the question or the timer.
inline void TimingWaitBegin(const std::string& what) { TimingMark("wait-begin " + what); }
inline void TimingWaitEnd(const std::string& what) { TimingMark("wait-end " + what); }

// Marks the wait for the user (or a fixed timer) for the life of the object.
class TimingWait {
 public:
  explicit TimingWait(std::string what) : what_(std::move(what)) { TimingWaitBegin(what_); }
  ~TimingWait() { TimingWaitEnd(what_); }
  TimingWait(const TimingWait&) = delete;
  TimingWait& operator=(const TimingWait&) = delete;

 private:
  std::string what_;
};

// Forgets the variable read, so the next mark reads it again (for tests).
void ResetTimingMarks();

}  // namespace vantrel
