// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's navigation bar: FIRST, PREVIOUS, the index bar, NEXT and
// LAST. PREVIOUS and NEXT read PREV LOCK and NEXT LOCK while a criterion is set.
#include <QFrame>
#include <QPushButton>
#include <QString>

namespace vantrel {

class IndexBar;

class NavigationBar : public QFrame {
  Q_OBJECT
 public:
  explicit NavigationBar(QWidget* parent = nullptr);

  // The record counter and how far into the library it stands.
  void showPosition(const QString& counter, int percent);
  void setCounterText(const QString& counter);
  void setLockCaptions(bool criterion_set);

 signals:
  void firstClicked();
  void previousClicked();
  void nextClicked();
  void lastClicked();
  // A press or drag on the index bar: x inside its label, and the label's width.
  void indexPressed(double x, double width);

 private:
  QPushButton* first_ = nullptr;
  QPushButton* previous_ = nullptr;
  IndexBar* index_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* last_ = nullptr;
};

}  // namespace vantrel
