// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record list window (ListForm): the list under one of seven column headers,
// with searching within it, sorting, removing highlighted entries, the header
// editor and LIST.TXT. Created once and only hidden between uses, so the last
// list survives until a new one is built.
#include <QAbstractListModel>
#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <string_view>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/record_list.h"
#include "platform/services.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// The fixed-pitch font of the list and its headers.
QFont ListFont();

// The list's lines, converted for display only when a line is drawn.
class RecordListModel : public QAbstractListModel {
 public:
  explicit RecordListModel(const RecordList& list, QObject* parent = nullptr)
      : QAbstractListModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void reload() {
    beginResetModel();
    endResetModel();
  }
  // The header shown: a screen reader reads each line with its columns' captions.
  void setHeader(const Settings* settings, int header_index) {
    settings_ = settings;
    header_index_ = header_index;
  }

 private:
  const RecordList& list_;
  const Settings* settings_ = nullptr;
  int header_index_ = 0;
};

// The list window's menu items and pop-up items, held by name in code; each
// keeps its object name.
struct ListMenuItems {
  // Options
  QAction* sort = nullptr;
  QAction* search = nullptr;
  QAction* print = nullptr;
  QAction* print_labels = nullptr;
  QAction* edit_header = nullptr;
  QAction* export_list = nullptr;
  QAction* exit = nullptr;
  // Help
  QAction* help = nullptr;
  // the highlight pop-up
  QAction* show_only_highlighted = nullptr;
  QAction* remove_highlighted = nullptr;
  QAction* quit_popup = nullptr;
};

class ListWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ListWindow(Services& services, QWidget* parent = nullptr);

  void setSelfSorting(bool on) { list_.set_self_sorting(on); }
  // The record list has been built anew (the main window's list button).
  void listReplaced();
  RecordList& list() { return list_; }

  // Operations of the window, also run by its buttons and menus.
  void FillHeaderBox();
  void UpdateListCaption();
  void SortListLines();
  void RemoveHighlighted();
  void KeepOnlyHighlighted();
  void ReformatListLines();
  void SearchWithinList(const SearchCriteria& criteria);

  const ListMenuItems& items() const { return items_; }
  QMenu* popupMenu() const { return popup_; }

 signals:
  // A double-click on an entry: back to the main window with that record.
  void recordChosen(int32_t record);
  void returnRequested();
  void resetMainCriteriaRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QToolButton* pictureButton(const QString& name, const QString& tooltip, const QString& theme_icon, int fallback_icon);
  void buildMenus();
  // Runs a list operation inside a busy scope, then shows the list as it stands.
  template <typename F>
  void busy(F&& work);
  void report(const Status& status);
  std::vector<bool> highlighted() const;

  void onHeaderChosen(int index);
  void onListClicked(const QModelIndex& index);
  void onListDoubleClick(const QPoint& pos);
  void onSearchList();
  void onPrint();
  void onPrintLabels();
  void onEditHeader();
  void onExport();
  void onHelp();
  void onExit();

  Services& services_;
  Library& library_;
  Settings& settings_;
  Prompts& prompts_;
  Progress& progress_;
  RecordList& list_;
  int last_clicked_ = 1;  // the second entry until one is clicked

  RecordListModel* model_ = nullptr;
  QComboBox* header_box_ = nullptr;
  // Pause after the last arrow key or wheel step in HeaderBox before the list
  // is formatted again.
  static constexpr int kHeaderSettleMs = 300;
  QTimer* header_settle_ = nullptr;
  bool header_stepping_ = false;
  QListView* list_view_ = nullptr;
  QToolButton* search_list_button_ = nullptr;
  QToolButton* sort_list_button_ = nullptr;
  QToolButton* print_button_ = nullptr;
  QToolButton* print_labels_button_ = nullptr;
  QToolButton* quit_button_ = nullptr;
  QMenu* popup_ = nullptr;
  ListMenuItems items_;
};

}  // namespace vantrel
