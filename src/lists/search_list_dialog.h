// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search-list dialog (SearchList): one more criterion that narrows the
// record list to the entries whose records match it.
#include <QComboBox>
#include <QDialog>
#include <QToolButton>
#include <functional>

#include "common/prompts.h"
#include "platform/typed_combo.h"
#include "search/search_criteria.h"
#include "storage/settings.h"

namespace vantrel {

class SearchListDialog : public QDialog {
 public:
  SearchListDialog(const Settings& settings, const PickLists& lists, int current_year, Prompts& prompts,
                   QWidget* parent = nullptr);

  // Runs the search (the list window narrows the list and closes the dialog).
  void setOnSearch(std::function<void(const SearchCriteria&)> run) { on_search_ = std::move(run); }
  // The criteria as the controls hold them (Search By as the main window counts it).
  SearchCriteria criteria() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fieldChanged(int index, bool move_focus);
  void search();

  const PickLists& lists_;
  int year_;
  Prompts& prompts_;
  std::function<void(const SearchCriteria&)> on_search_;
  std::vector<SearchByEntry> entries_;  // from ALL FIELDS on: the box's index + 1
  QComboBox* search_box_ = nullptr;
  QComboBox* lock_type_box_ = nullptr;
  TypedCombo* lock_on_box_ = nullptr;
  QToolButton* search_button_ = nullptr;
  QToolButton* quit_button_ = nullptr;
};

}  // namespace vantrel
