// SPDX-License-Identifier: GPL-3.0-or-later
#include <QMouseEvent>
#include <QPainter>

#include "mainwin/index_bar.h"
#include "platform/accessible_names.h"

namespace vantrel {

IndexBar::IndexBar(QWidget* parent) : QFrame(parent) {
  MarkStatusBar(this);
  setObjectName("RecordNumberBox");
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setMinimumHeight(26);
  setCursor(Qt::PointingHandCursor);
  label_ = new QLabel(this);
  label_->setObjectName("RNlabel");
  label_->setAlignment(Qt::AlignCenter);
  // The label covers the whole contents area, so presses have to pass through it to the bar.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = label_->font();
  f.setBold(true);
  label_->setFont(f);
}

void IndexBar::setPercent(int percent) {
  percent_ = percent;
  update();
}

void IndexBar::setText(const QString& text) {
  // Compared before the label changes, so that setting the same text again is not announced twice.
  const bool changed = text != label_->text();
  label_->setText(text);
  label_->repaint();
  // Every way to another record ends here: a screen reader hears where the user is now.
  if (changed && !text.trimmed().isEmpty()) Announce(this, text.simplified());
}

void IndexBar::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  QRect r = contentsRect();
  QRect fill = r;
  // Integer arithmetic rounds down: 37 percent of 250 pixels gives 92.
  fill.setWidth(r.width() * percent_ / 100);
  p.fillRect(fill, palette().color(QPalette::Highlight).lighter(150));
}

void IndexBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The label is in no layout, so it has to follow the bar's size here.
  label_->setGeometry(contentsRect());
}

void IndexBar::mousePressEvent(QMouseEvent* event) {
  // The event counts from the bar's corner, the signal from the label's: with a frame 1 pixel
  // wide, 51 becomes 50.
  QPointF p = event->position() - label_->geometry().topLeft();
  emit pressedAt(p.x(), label_->width());
}

void IndexBar::mouseMoveEvent(QMouseEvent* event) {
  // A drag may leave the bar while the button is held, so x can be negative or beyond the width;
  // receivers must allow for it.
  if (!(event->buttons() & Qt::LeftButton)) return;
  QPointF p = event->position() - label_->geometry().topLeft();
  emit pressedAt(p.x(), label_->width());
}

}  // namespace vantrel
