// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The index bar (RecordNumberBox): a fill bar showing the position in the
// library, with the record counter (RNlabel) over it. Pressing or dragging on it
// picks a record by relative position.
#include <QFrame>
#include <QLabel>

namespace vantrel {

class IndexBar : public QFrame {
  Q_OBJECT
 public:
  explicit IndexBar(QWidget* parent = nullptr);
  void setPercent(int percent);
  int percent() const { return percent_; }
  void setText(const QString& text);
  QLabel* label() const { return label_; }

 signals:
  // x inside the label, and the label's width.
  void pressedAt(double x, double width);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_;
  int percent_ = 0;
};

}  // namespace vantrel
