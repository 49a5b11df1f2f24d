// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Progress of a long command: a caption and a whole percentage that is assigned
// only when it changes, so repainting never dominates the work.
#include <cstdint>
#include <string>

namespace vantrel {

class Progress {
 public:
  virtual ~Progress() = default;

  void begin(const std::string& caption) {
    percent_ = -1;
    on_begin(caption);
    set_percent(0);
  }
  void caption(const std::string& text) { on_caption(text); }
  // Int(i / n * 100), passed on only when the whole percent changes.
  void step(int64_t i, int64_t n) { set_percent(n > 0 ? static_cast<int>(i * 100 / n) : 0); }
  void set_percent(int p) {
    if (p < 0) p = 0;
    if (p > 100) p = 100;
    if (p == percent_) return;
    percent_ = p;
    on_percent(p);
  }
  void end() { on_end(); }
  int percent() const { return percent_; }
  // True once the user has asked the command to stop; commands that can stop
  // with nothing changed (the staged imports) ask between steps.
  virtual bool cancel_requested() { return false; }

 protected:
  virtual void on_begin(const std::string& caption) = 0;
  virtual void on_caption(const std::string& text) { (void)text; }
  virtual void on_percent(int percent) = 0;
  virtual void on_end() = 0;

 private:
  int percent_ = -1;
};

// For callers that have no one to show progress to (the command-line tool).
class SilentProgress : public Progress {
 protected:
  void on_begin(const std::string&) override {}
  void on_percent(int) override {}
  void on_end() override {}
};

// Runs begin() now and end() when it goes out of scope, whatever path is taken.
class ProgressScope {
 public:
  ProgressScope(Progress& p, const std::string& caption) : p_(p) { p_.begin(caption); }
  ~ProgressScope() { p_.end(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  Progress& p_;
};

}  // namespace vantrel
