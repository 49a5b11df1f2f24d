// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/toolbar.h"

#include <QActionEvent>
#include <QHBoxLayout>
#include <QStyle>

#include "platform/picture_button.h"

namespace vantrel {

namespace {

// A picture button that runs its menu item's action but keeps its own picture,
// tooltip and empty caption: the action's would be the item's caption, and a
// picture on the action would widen the menu it sits in.
class ItemButton : public QToolButton {
 public:
  // The default action makes a click trigger the menu item and keeps the enabled state in step. It
  // also brings the item's caption and icon, so setLook has to be called afterwards.
  ItemButton(QAction* item, QWidget* parent) : QToolButton(parent) { setDefaultAction(item); }
  void setLook(const QIcon& icon, const QString& tooltip) {
    icon_ = icon;
    tooltip_ = tooltip;
    restoreLook();
  }

 protected:
  // The base class must run first: it carries over the enabled state along with the look, and only
  // then can the look be put back.
  void actionEvent(QActionEvent* event) override {
    QToolButton::actionEvent(event);  // takes the action's look again on every change
    if (event->action() == defaultAction()) restoreLook();
  }

 private:
  void restoreLook() {
    setText(QString());
    setIcon(icon_);
    setToolTip(tooltip_);
  }
  // Kept apart from the button's own properties, which the action overwrites.
  QIcon icon_;
  QString tooltip_;
};

}  // namespace

Toolbar::Toolbar(const SharedItems& items, QWidget* parent) : QWidget(parent) {
  setObjectName("ToolStrip");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  // Buttons given an action run it themselves; the four without one are connected to the toolbar's
  // signals further down.
  go_to_ = pictureButton("GotoButton", "Go To Specific Record Number", "go-jump", QStyle::SP_ArrowRight, items.go_to);
  undo_ = pictureButton("UndoButton", "Undo Changes", "edit-undo", QStyle::SP_BrowserReload);
  add_record_ = pictureButton("AddRecordButton", "Add New Record", "list-add", QStyle::SP_FileIcon);
  kill_record_ = pictureButton("KillRecordButton", "Delete Current Record", "edit-delete", QStyle::SP_TrashIcon);
  sort_ = pictureButton("SortRecordsButton", "Sort Library", "view-sort-descending",
                        QStyle::SP_ToolBarVerticalExtensionButton, items.sort);
  bulk_loan_ = pictureButton("BulkLoanButton", "Loan & Receive Transactions", "mail-send-receive",
                             QStyle::SP_FileDialogContentsView);
  totals_ = pictureButton("TotalsButton", "Inventory Totals Report", "accessories-calculator",
                          QStyle::SP_FileDialogDetailedView, items.totals);
  backup_ =
      pictureButton("BackupButton", "BACKUP or RESTORE Library", "media-floppy", QStyle::SP_DriveFDIcon, items.backup);
  configure_ = pictureButton("ConfigButton", "Configure Preferences", "preferences-system",
                             QStyle::SP_FileDialogListView, items.configure);
  manual_ = pictureButton("OwnersManualButton", "Load Owners Manual", "help-contents", QStyle::SP_DialogHelpButton,
                          items.manual);
  quit_ = pictureButton("QuitButton", "EXIT ZOR (work saved automatically)", "application-exit",
                        QStyle::SP_DialogCloseButton, items.exit);
  for (QToolButton* b :
       {go_to_, undo_, add_record_, kill_record_, sort_, bulk_loan_, totals_, backup_, configure_, manual_, quit_})
    row->addWidget(b);
  // Takes the spare width, so the buttons stay packed at the left with Exit right after the manual
  // button.
  row->addStretch(1);

  // Not added to the row layout, because it has to lie across the buttons; layoutBanner gives it
  // its place.
  banner_ = new QLabel("VIEW    MODE", this);
  banner_->setObjectName("TopPanel");
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setFrameShape(QFrame::Panel);
  banner_->setFrameShadow(QFrame::Raised);
  // Without a filled background the covered buttons would show through.
  banner_->setAutoFillBackground(true);
  QFont f = banner_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 6);
  banner_->setFont(f);
  // A child created last lies on top, so the banner is moved beneath the buttons until setViewMode
  // raises it.
  banner_->lower();

  connect(undo_, &QToolButton::clicked, this, &Toolbar::undoClicked);
  connect(add_record_, &QToolButton::clicked, this, &Toolbar::addRecordClicked);
  connect(kill_record_, &QToolButton::clicked, this, &Toolbar::killRecordClicked);
  connect(bulk_loan_, &QToolButton::clicked, this, &Toolbar::bulkLoanClicked);
}

// With a shared action the result is an ItemButton, otherwise a plain picture button. Both
// branches use a 28 pixel icon in a 40 pixel square, so the strip looks even. The fallback icon is
// a QStyle::StandardPixmap value passed as int.
QToolButton* Toolbar::pictureButton(const QString& name, const QString& tooltip, const QString& theme_icon,
                                    int fallback_icon, QAction* shared) {
  const auto fallback = static_cast<QStyle::StandardPixmap>(fallback_icon);
  QToolButton* b = nullptr;
  if (shared) {
    auto* item_button = new ItemButton(shared, this);
    item_button->setObjectName(name);
    item_button->setLook(ThemeIcon(theme_icon, fallback, this), tooltip);
    item_button->setIconSize(QSize(28, 28));
    item_button->setFixedSize(40, 40);
    b = item_button;
  } else {
    b = PictureButton(this, name, tooltip, theme_icon, fallback, 28, 40);
  }
  b->setFocusPolicy(Qt::NoFocus);  // covered buttons must not be reachable by Tab in view mode
  return b;
}

void Toolbar::setViewMode(bool view_mode) {
  if (!view_mode) {
    go_to_->lower();
    banner_->hide();
    banner_->lower();
    return;
  }
  layoutBanner();
  banner_->show();
  // The order matters: the banner goes over all the buttons first, then Go To and Exit are lifted
  // above it and stay clickable.
  banner_->raise();
  go_to_->raise();
  quit_->raise();
}

void Toolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the banner, so it has to follow each change of size here.
  layoutBanner();
}

void Toolbar::layoutBanner() {
  // The banner fills the whole strip, also behind Go To and Exit; only its text is kept clear of
  // them.
  banner_->setGeometry(rect());
  // The caption sits between Go To and Exit, which stay in front of the banner.
  int left = go_to_->geometry().right() + 1;
  // Everything from Exit's left edge to the end of the strip. With Go To at x = 4 and 40 wide,
  // right() is 43 and the left margin 44; Exit then starts at 424, so a strip 800 wide gets a
  // right margin of 376.
  int right = width() - quit_->geometry().left();
  banner_->setContentsMargins(left, 0, right, 0);
}

}  // namespace vantrel
