// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's toolbar strip: eleven picture buttons and, behind them, the
// "VIEW    MODE" banner that covers all but Go To and Exit in View mode.
//
// A button whose menu item follows the same rules (the same command, enabled
// alike) is that item's action itself, so the two cannot drift apart. Undo, Add,
// Kill and bulk lending are not: View mode disables their items but only covers
// their buttons, so those buttons say they were clicked instead.
#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace vantrel {

class Toolbar : public QWidget {
  Q_OBJECT
 public:
  // The menu items the buttons share.
  struct SharedItems {
    QAction* go_to = nullptr;
    QAction* sort = nullptr;
    QAction* totals = nullptr;
    QAction* backup = nullptr;
    QAction* configure = nullptr;
    QAction* manual = nullptr;
    QAction* exit = nullptr;
  };

  explicit Toolbar(const SharedItems& items, QWidget* parent = nullptr);

  // The banner over the strip (View mode), or the buttons bare.
  void setViewMode(bool view_mode);

 signals:
  void undoClicked();
  void addRecordClicked();
  void killRecordClicked();
  void bulkLoanClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* pictureButton(const QString& name, const QString& tooltip, const QString& theme_icon, int fallback_icon,
                             QAction* shared = nullptr);
  void layoutBanner();

  QToolButton* go_to_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* add_record_ = nullptr;
  QToolButton* kill_record_ = nullptr;
  QToolButton* sort_ = nullptr;
  QToolButton* bulk_loan_ = nullptr;
  QToolButton* totals_ = nullptr;
  QToolButton* backup_ = nullptr;
  QToolButton* configure_ = nullptr;
  QToolButton* manual_ = nullptr;
  QToolButton* quit_ = nullptr;
  QLabel* banner_ = nullptr;
};

}  // namespace vantrel
