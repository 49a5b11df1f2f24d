// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search-and-replace window (ReplaceForm): one value of the media type,
// category or location replaced by another throughout the library. Modal over
// the main window, which shows the current record again when it closes.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

#include "platform/services.h"
#include "platform/typed_combo.h"
#include "storage/item_record.h"

namespace vantrel {

// Opens the window over `main` with the shown record `current` (for CURRENT)
// and returns when it closes.
void OpenReplaceWindow(Services& services, QWidget* main, const ItemRecord& current);

class ReplaceWindow : public QDialog {
  Q_OBJECT
 public:
  ReplaceWindow(Services& services, const ItemRecord& current, QWidget* parent = nullptr);

  // The value lists of the chosen field; the value boxes take its width.
  void FillReplaceLists();
  void TakeCurrentValue();
  void RunSearchAndReplace();

  QComboBox* field_box_ = nullptr;
  TypedCombo* search_for_box_ = nullptr;
  TypedCombo* replace_box_ = nullptr;
  QPushButton* take_current_button_ = nullptr;
  QPushButton* replace_button_ = nullptr;
  QToolButton* quit_button_ = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Services& services_;
  ItemRecord current_;
  bool centred_ = false;
};

}  // namespace vantrel
