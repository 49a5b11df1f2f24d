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
#include <QToolButton>
#include <string>
#include <string_view>

#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/record_list.h"
#include "mainwin/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

// Windows-1252 texts of the lists and records shown in the list windows.
QString ListUiText(std::string_view ansi);
// A typed search text in Windows-1252; a character it cannot hold becomes a byte
// no record holds, so the text simply matches nothing.
std::string ListSearchText(const QString& text);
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

 private:
  const RecordList& list_;
};

class ListWindow : public QMainWindow {
  Q_OBJECT
 public:
  ListWindow(Library& library, Settings& settings, Prompts& prompts, Progress& progress,
             QWidget* parent = nullptr);

  void setSelfSorting(bool on) { list_.set_self_sorting(on); }
  void setPickLists(const PickLists& lists) { pick_lists_ = lists; }
  // Where LIST.TXT and ZOR.CFG are written (the working directory).
  void setCurrentDirectory(const std::string& dir) { dir_ = dir; }
  void setClock(const Clock* clock) { clock_ = clock; }

  // The main window's list button: a new list of the matching records.
  void buildNewList(const SearchCriteria& criteria);
  RecordList& list() { return list_; }

  // Operations of the window, also run by its buttons and menus.
  void FillHeaderBox();
  void UpdateListCaption();
  void SortListLines();
  void RemoveHighlighted();
  void KeepOnlyHighlighted();
  void ReformatListLines();
  void SearchWithinList(const SearchCriteria& criteria);

  QAction* action(const QString& name) const;
  QMenu* popupMenu() const { return popup_; }

 signals:
  void returnRequested();
  void resetMainCriteriaRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QToolButton* pictureButton(const QString& name, const QString& tooltip, const QString& theme_icon,
                             int fallback_icon);
  void buildMenus();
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

  Library& library_;
  Settings& settings_;
  Prompts& prompts_;
  Progress& progress_;
  RecordList list_;
  PickLists pick_lists_;
  std::string dir_ = ".";
  const Clock* clock_;
  int last_clicked_ = 1;  // the second entry until one is clicked

  RecordListModel* model_ = nullptr;
  QComboBox* HeaderBox = nullptr;
  QListView* ListBox = nullptr;
  QToolButton* Command3D1 = nullptr;
  QToolButton* SortListButton = nullptr;
  QToolButton* PrintButton = nullptr;
  QToolButton* PrintLabelsButton = nullptr;
  QToolButton* QuitButton = nullptr;
  QMenu* popup_ = nullptr;
};

}  // namespace vantrel
