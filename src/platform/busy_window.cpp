// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/busy_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "common/timing_marks.h"

namespace vantrel {

void FitOnScreen(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Before it is shown a window has no frame yet: allow for a window manager's
  // usual title bar and borders.
  const QSize frame = w->isVisible() ? w->frameGeometry().size() - w->size() : QSize(16, 48);
  const QSize room = screen->availableGeometry().size() - frame;
  const QSize size = w->size().boundedTo(room);
  if (size != w->size()) w->resize(size);
}

int TitleWidth(const QWidget* w) {
  QFont bold = w->font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 140;
}

void CenterOnScreen(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  FitOnScreen(w);
  QRect avail = screen->availableGeometry();
  QSize size = w->frameGeometry().size();
  if (!w->isVisible()) size = w->sizeHint().expandedTo(w->size());
  // A window larger than the screen (a large scale factor) starts at its top left
  // corner, its title bar and menus on the screen, not centred off it.
  size = size.boundedTo(avail.size());
  w->move(avail.x() + (avail.width() - size.width()) / 2, avail.y() + (avail.height() - size.height()) / 2);
}

BusyWindow::BusyWindow() : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("MGForm");
  setWindowTitle("Vantrel");
  setWindowModality(Qt::ApplicationModal);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Panel);
  frame->setFrameShadow(QFrame::Sunken);
  panel_ = new QLabel("Working...", frame);
  panel_->setObjectName("Panel");
  panel_->setAlignment(Qt::AlignCenter);
  gauge_ = new QProgressBar(frame);
  gauge_->setObjectName("Gauge");
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  auto* inner = new QVBoxLayout(frame);
  inner->addWidget(panel_);
  inner->addWidget(gauge_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame);
  setFixedSize(360, 110);
}

bool BusyWindow::event(QEvent* e) {
  // Activated once hidden: a focus change asked for while it was shown arrived late
  // and would leave the keyboard with a window that is gone.
  if (e->type() == QEvent::WindowActivate && !isVisible())
    QTimer::singleShot(0, this, [] { KeyboardOwner::LastReturned().giveBack(); });
  return QWidget::event(e);
}

namespace {
BusyWindow::Clock& InjectedClock() {
  static BusyWindow::Clock clock;
  return clock;
}
}  // namespace

void BusyWindow::SetClock(Clock clock) { InjectedClock() = std::move(clock); }

qint64 BusyWindow::Now() {
  if (InjectedClock()) return InjectedClock()();
  static QElapsedTimer steady;
  if (!steady.isValid()) steady.start();
  return steady.elapsed();
}

bool BusyWindow::setCaption(const QString& text) {
  panel_->setText(text);
  if (!DueSince(caption_drawn_at_)) return false;
  panel_->repaint();
  caption_drawn_at_ = Now();
  return true;
}

bool BusyWindow::setPercent(int p) {
  percent_ = p;
  if (p != 0 && p != 100 && !DueSince(drawn_at_)) return false;
  // A new value draws itself at once; the same value again is drawn anyway
  // (the window may just have been shown).
  if (gauge_->value() == p) gauge_->repaint();
  else gauge_->setValue(p);
  drawn_at_ = Now();
  return true;
}

namespace {
bool IsBusyWindow(const QWidget* w) { return w && w->objectName() == QLatin1String("MGForm"); }
}  // namespace

KeyboardOwner KeyboardOwner::Now(QWidget* caller) {
  KeyboardOwner owner;
  QWidget* active = QApplication::activeWindow();
  if (!active && caller) active = caller->window();
  if (!active || IsBusyWindow(active)) return owner;
  owner.window = active;
  owner.focus = active->focusWidget();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) owner.shown.append(w);
  return owner;
}

KeyboardOwner& KeyboardOwner::LastReturned() {
  static KeyboardOwner last;
  return last;
}

void KeyboardOwner::giveBack() const {
  if (window) LastReturned() = *this;
  if (!window || !window->isVisible() || !window->isEnabled()) return;
  QWidget* now = QApplication::activeWindow();
  if (now && now != window && now->isVisible() && !IsBusyWindow(now) && !shown.contains(now)) return;
  if (now != window) window->activateWindow();
  if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
    focus->setFocus(Qt::ActiveWindowFocusReason);
}

int BusyScope::depth_ = 0;
std::function<void()> BusyScope::after_last_;

BusyScope::BusyScope(QWidget* caller) {
  if (depth_++ == 0) TimingMark("busy-begin");
  keyboard_ = KeyboardOwner::Now(caller);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (caller && caller->isEnabled()) {
    caller->setEnabled(false);
    disabled_ = caller;
  }
}

BusyScope::~BusyScope() {
  if (disabled_) disabled_->setEnabled(true);
  QApplication::restoreOverrideCursor();
  keyboard_.giveBack();
  if (depth_ == 1) TimingMark("busy-end");
  if (--depth_ == 0 && after_last_) {
    std::function<void()> then = std::move(after_last_);
    after_last_ = nullptr;
    then();
  }
}

void BusyScope::AfterLast(std::function<void()> then) {
  if (depth_ == 0) {
    then();
    return;
  }
  after_last_ = std::move(then);
}

BusyProgress::BusyProgress() = default;
BusyProgress::~BusyProgress() { delete window_; }

void BusyProgress::pump() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void BusyProgress::on_begin(const std::string& caption) {
  if (depth_++ > 0) {
    window_->setCaption(QString::fromStdString(caption));
    return;
  }
  if (!window_) window_ = new BusyWindow();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Commands run inside a BusyScope have their window disabled already; others
  // are taken to come from the active window.
  QWidget* caller = QApplication::activeWindow();
  keyboard_ = KeyboardOwner::Now(caller);
  if (caller && caller != window_ && caller->isEnabled()) {
    caller->setEnabled(false);
    disabled_ = caller;
  }
  window_->setCaption(QString::fromStdString(caption));
  window_->setPercent(0);
  CenterOnScreen(window_);
  window_->show();
  window_->raise();
  pump();
}

void BusyProgress::on_caption(const std::string& text) {
  // Events are let through when the caption is drawn, not for every record.
  if (window_ && window_->setCaption(QString::fromStdString(text))) pump();
}

void BusyProgress::on_percent(int percent) {
  if (!window_) return;
  // Events are let through when the gauge is drawn, not at every percent.
  if (window_->setPercent(percent)) pump();
}

void BusyProgress::on_end() {
  if (depth_ == 0 || --depth_ > 0) return;
  // The caller is enabled before the busy window goes, so that a window manager
  // handing the focus back finds it able to take it.
  if (disabled_) disabled_->setEnabled(true);
  disabled_.clear();
  if (window_) window_->hide();
  QApplication::restoreOverrideCursor();
  keyboard_.giveBack();
  pump();
}

}  // namespace vantrel
