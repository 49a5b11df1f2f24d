// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's search criteria ("SEARCH CRITERIA"): Search By, Lock Type
// and Lock On, Reset, and the list button with RETURN TO EXISTING LIST below it.
// The criteria are what the boxes show; criteria() reads them, setPreset() puts
// a quick list's in.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <vector>

#include "common/loan_date.h"
#include "common/prompts.h"
#include "platform/typed_combo.h"
#include "search/search_criteria.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"

namespace vantrel {

class CriteriaPanel : public QGroupBox {
  Q_OBJECT
 public:
  CriteriaPanel(Prompts& prompts, const Clock& clock, const PickLists& lists, QWidget* parent = nullptr);

  // The Search By and Lock Type entries, then no criteria.
  void setEntries(const Settings& settings);
  SearchCriteria criteria() const;
  // As if the user chose `s` in Search By: the lock fields shown with what Lock
  // On offers for it, or hidden for no criteria. An entry the settings hide is
  // refused with a message, and the criteria reset.
  void chooseSearchBy(SearchBy s);
  void reset() { chooseSearchBy(SearchBy::NoCriteria); }
  void setPreset(const QuickListPreset& preset);
  // RETURN TO EXISTING LIST shown and the list button shortened, or the reverse.
  void setListExists(bool exists);
  // The keyboard into Search By (Ctrl+F).
  void focusSearchBy();
  // Every control that takes typing (Lock On and its line edit).
  std::vector<QWidget*> typingControls() const;

 signals:
  // The list button, or Enter in Lock On.
  void listRequested(const SearchCriteria& criteria);
  void returnToListRequested();
  // Search By has changed to a criterion (true) or to none.
  void criterionSet(bool set);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Prompts& prompts_;
  const Clock& clock_;
  const PickLists& lists_;
  std::vector<SearchByEntry> entries_;
  bool stepping_ = false;  // Up/Down in a closed Search By: the keyboard stays there
  QComboBox* search_by_ = nullptr;
  QPushButton* reset_ = nullptr;
  QFrame* lock_frame_ = nullptr;
  QComboBox* lock_type_ = nullptr;
  TypedCombo* lock_on_ = nullptr;
  QPushButton* list_ = nullptr;
  QPushButton* return_to_list_ = nullptr;
};

}  // namespace vantrel
