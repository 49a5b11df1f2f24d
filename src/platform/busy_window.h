// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The busy window (MGForm): a small window with a caption and a percentage gauge,
// shown while a long command runs. The calling window is disabled meanwhile and
// the pointer is the hourglass; the window repaints itself as the work goes.
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <functional>

#include "common/progress.h"

namespace vantrel {

class BusyWindow : public QWidget {
 public:
  BusyWindow();
  // The caption as given; like the gauge it is drawn at most every kRedrawMs
  // (a command may name each of 32,000 records). True when it was drawn now.
  bool setCaption(const QString& text);
  // The percentage as assigned; the gauge draws it at 0 and 100 and otherwise
  // at most every kRedrawMs, since drawing it costs more than most steps of
  // the work. True when it was drawn now.
  bool setPercent(int p);
  int percent() const { return percent_; }
  QLabel* panel() const { return panel_; }
  QProgressBar* gauge() const { return gauge_; }
  static constexpr int kRedrawMs = 40;
  // Milliseconds on a monotonic clock, for the redraw pacing. Tests put in a
  // clock they step by hand; an empty one is the system's steady clock.
  using Clock = std::function<qint64()>;
  static void SetClock(Clock clock);

 protected:
  bool event(QEvent* e) override;

 private:
  QLabel* panel_;
  QProgressBar* gauge_;
  static qint64 Now();
  // When the gauge and the caption were last drawn; -1 before the first time.
  bool DueSince(qint64 at) const { return at < 0 || Now() - at >= kRedrawMs; }
  int percent_ = 0;
  qint64 drawn_at_ = -1;
  qint64 caption_drawn_at_ = -1;
};

// The window that had the keyboard when a long command began, and the control in
// it that had the focus: disabling the window loses its focus, and hiding the busy
// window leaves no window active (without a window manager nothing picks one; with
// one, the window it picks was still disabled), so neither comes back by itself.
struct KeyboardOwner {
  QPointer<QWidget> window;
  QPointer<QWidget> focus;
  // The windows shown at the start: one of them active at the end was only
  // picked by the platform when the busy window went.
  QList<QPointer<QWidget>> shown;
  static KeyboardOwner Now(QWidget* caller);
  // Activates the window and focuses the control again, unless the command has
  // given the keyboard to a window it opened (the record list).
  void giveBack() const;
  // The last owner given the keyboard back: a window manager's or the platform's
  // late focus on the busy window, after it has gone, returns the keyboard there.
  static KeyboardOwner& LastReturned();
};

class BusyProgress : public Progress {
 public:
  BusyProgress();
  ~BusyProgress() override;
  BusyWindow* window() const { return window_; }

 protected:
  void on_begin(const std::string& caption) override;
  void on_caption(const std::string& text) override;
  void on_percent(int percent) override;
  void on_end() override;

 private:
  void pump();
  BusyWindow* window_ = nullptr;
  QPointer<QWidget> disabled_;
  KeyboardOwner keyboard_;
  int depth_ = 0;
};

// For the length of a long command run from `caller`: the hourglass, `caller`
// disabled (so nothing else can be started meanwhile), and the busy window
// whenever the command reports progress; everything restored at the end.
// A quit asked for meanwhile (logout, SIGTERM) waits for the last scope to end.
class BusyScope {
 public:
  explicit BusyScope(QWidget* caller);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // Whether a long command is running now.
  static bool Running() { return depth_ > 0; }
  // Runs `then` (once) when the last running scope ends.
  static void AfterLast(std::function<void()> then);

 private:
  QPointer<QWidget> disabled_;
  KeyboardOwner keyboard_;
  static int depth_;
  static std::function<void()> after_last_;
};

// Shrinks a window that would not fit in its screen's available area (a size
// taken from data, such as a garbled column width, can be any size).
void FitOnScreen(QWidget* w);
// The width a window needs for a window manager's title bar to show its whole
// title (bold, beside the icon and three buttons).
int TitleWidth(const QWidget* w);
// Centres a window on its screen, shrunk to fit first.
void CenterOnScreen(QWidget* w);

}  // namespace vantrel
