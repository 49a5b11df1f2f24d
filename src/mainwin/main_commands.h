// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's record operations: showing and storing the current record,
// navigation, editing, the modes and the edit lock. Plain C++ over the program
// state; the window calls one of these per button or menu item.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/drives.h"
#include "common/loan_date.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "mainwin/main_view.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

class RecordList;
struct SearchCriteria;

inline constexpr const char* kGoToPrompt =
    "ENTER Record Number to VIEW.\r\n\r\nor hit CANCEL and click a relative position on the INDEX BAR, "
    "located between the PREVIOUS and NEXT buttons.";
inline constexpr const char* kDeleteQuestion = "Are you SURE you want to DELETE this record?";
inline constexpr const char* kPasteOverQuestion = "Are you SURE you want to PASTE OVER this record?";
inline constexpr const char* kPasswordPrompt = "MASTER Password?";
inline constexpr const char* kWrongEditPassword = "Sorry...That's not it!";
inline constexpr const char* kAnotherStationEdits =
    "Another station is in Edit mode on this library, so this station stays in View mode.";
inline constexpr const char* kStaleLockQuestion =
    "The edit lock is set, but no station holds it (a station may have stopped without closing the "
    "program). Take Edit mode?";
inline constexpr const char* kNoStationLocks =
    "The folder of this library offers no file locks, so this station keeps others out of Edit mode with a "
    "file beside the library (its name ends in \".edit-lock\"), which it removes when it leaves Edit mode.";
inline constexpr const char* kLockUnreadable =
    "Vantrel starts in View mode, since it cannot tell whether another station is editing this library.";
// Told once when a library the user may only read is opened, and again on Edit Mode.
inline std::string ReadOnlyLibraryText(const std::string& path) {
  return "You may only read the library file " + path +
         ", so Vantrel shows it in View mode: nothing in it can be changed or lent.";
}
// Told when a View-mode station opens a library the format update has not converted.
inline std::string OldLibraryInViewModeText(const std::string& path) {
  return "The library file " + path +
         " was written by an older version of the program.  It is shown as it is, and it is updated when a "
         "station opens it in Edit mode.";
}

class MainCommands {
 public:
  MainCommands(Library& library, Settings& settings, Prompts& prompts, Progress& progress, MainView& view);

  // --- shared record operations --------------------------------------------------
  // Re-reads the count from record 1 and shows CurrentRecord.
  void ShowCurrentRecord();
  // Edit mode: the twelve editable fields go into the record on disk. False (after
  // telling the user) when they cannot be stored; callers then stay on the record.
  // Until a record has been shown there is nothing on screen, and nothing is
  // stored; a record that is no longer in the file is not written either.
  bool StoreScreenToRecord();
  bool RecordShown() const { return record_shown_; }
  // Which library a File command runs on: any, or one in Edit mode only.
  enum class FileCommand { AnyMode, EditModeOnly };
  // Every File command first stores the typing into the record and saves the
  // header. False, and the command does not run, when it is for Edit mode only
  // and the library is not in it, or when the screen cannot be stored.
  [[nodiscard]] bool PrepareFileCommand(FileCommand command);
  void EnterEditMode();
  void EnterViewMode();
  void ChooseStartMode();
  void ForgetRecordList();
  void MarkListExists();
  bool RecordListExists() const { return list_exists_; }

  // --- navigation ------------------------------------------------------------
  void First();
  void Last();
  // With a criterion (Search By other than NO CRITERIA) they step to the nearest match, no wrap-around.
  void Next(const SearchCriteria& criteria);
  void Previous(const SearchCriteria& criteria);
  void IndexBarPress(double x, double width);
  void GoTo();

  // --- editing ---------------------------------------------------------------
  void AddRecord();
  void EditRecord() { view_.focus_media_type(); }
  void UndoChanges() { ShowCurrentRecord(); }
  void DeleteRecord();
  void CopyRecord();
  void PasteToNewRecord();
  void PasteOverRecord();
  bool paste_enabled() const { return paste_enabled_; }
  // Speed options: `which` 0 media type, 1 category, 2 location; returns the new state.
  bool ToggleSpeedOption(int which);

  // --- lists -----------------------------------------------------------------
  // The list button: stores the typing and the header, marks a list as built
  // and builds `list` from the records matching `criteria` (a failure is told;
  // the list holds what was read). False when the typing could not be stored:
  // the list window is not opened then.
  bool ListButton(const SearchCriteria& criteria, RecordList& list);
  // QUICK LISTS > ON LOAN longer than…: as the list button, of the items on loan
  // since before `today` less `days`, oldest first; loans whose date cannot be
  // read come last and are counted in a message.
  bool LoansByAgeList(const CalendarDate& today, int days, RecordList& list);
  // A double-click in the list window: that record becomes the current one
  // (another station may have shortened the library meanwhile).
  void GoToListedRecord(int32_t record);

  // --- lending ---------------------------------------------------------------
  // LOAN OUT: stores the typing, lends the shown record and shows it. A record
  // with a catalog number is lent through the bulk loan window instead: its
  // number (as stored) is returned for the caller to open that window with.
  std::optional<std::string> LoanOutCommand(const Clock& clock);
  // RECEIVE BACK: refuses an item in stock, stores the typing, receives the
  // record (or its whole catalog set) and shows it.
  void ReceiveBackCommand();

  // --- toolbar checks ----------------------------------------------------------
  // Sort button: the library within the sort limit and room on the working drive
  // for the sorted copy (told otherwise), then the shown record stored.
  bool SortChecks(Drives& drives);
  // Backup button: tells when no diskette drive is found (the backup goes on all the
  // same), then stores the shown record and the header.
  bool BackupChecks(Drives& drives);

  // --- modes -----------------------------------------------------------------
  // Whether Edit Mode may be chosen, read from record 1's lock as the menu opens
  // (never for a library the user may only read).
  bool EditModeAvailable();
  void EditModeCommand();
  // Run when Edit Mode is entered from the menu on a library still in an older
  // format: the station that may now write converts it.
  void set_format_update(std::function<void()> run) { format_update_ = std::move(run); }
  // After OPEN or NEW put another library in place (EditMode false, nothing
  // written yet): the record list forgotten, nothing of the old screen stored,
  // the mode chosen, the recovered count saved in Edit mode, then the format
  // update for an older library in Edit mode or record 1 shown.
  void LibraryOpened();
  // After a restore put a backup set in the library's place (the mode kept):
  // the record list forgotten, nothing of the old screen stored, then the
  // format update for a set of an older format or record 1 shown.
  void LibraryReplaced();
  void ViewModeCommand();

  // --- shut-down -------------------------------------------------------------
  // Stores the shown record, saves header and settings, releases the lock. False
  // when the shown record cannot be stored (the window then stays open).
  bool Shutdown(const std::string& settings_dir);
  // The system ends the program (logout, shut-down, a signal): nobody is there
  // to answer, so nothing is asked or shown. Stores every field of the shown
  // record that can be stored, keeps the stored value of each one refused,
  // saves header and settings and gives the lock back. The shown record is not
  // stored when the record on disk no longer is the one shown (a command that
  // reorders or replaces records stood between the two). Returns what could not
  // be saved, one line each, for the caller to log.
  std::vector<std::string> EndSession(const std::string& settings_dir);

  // The record shown on screen as last read or stored.
  ItemRecord& current() { return current_; }
  const ItemRecord& copied_record() const { return copied_; }
  const std::string& LastMediaType() const { return last_media_type_; }
  const std::string& LastCategory() const { return last_category_; }
  const std::string& LastLocation() const { return last_location_; }

  // Shows a failed operation's message; true when it succeeded.
  bool Report(const Status& status);

 private:
  void Step(const SearchCriteria& criteria, int direction);
  // The count from record 1; false (the user told) when record 1 cannot be read.
  bool RefreshCount();
  bool ReadCurrent();
  // The end shared by Shutdown and EndSession, after the shown record: header,
  // settings, the lock; each failure goes to `tell`.
  void SaveAndRelease(const std::string& settings_dir, const std::function<void(const Status&)>& tell);

  Library& library_;
  Settings& settings_;
  Prompts& prompts_;
  Progress& progress_;
  MainView& view_;

  ItemRecord current_;
  ItemRecord copied_;
  bool paste_enabled_ = false;
  bool list_exists_ = false;
  bool record_shown_ = false;
  bool told_no_locks_ = false;
  // The flag in record 1 is set but no station holds the edit lock.
  bool StaleFlag();
  std::function<void()> format_update_;
  std::string last_media_type_;
  std::string last_category_;
  std::string last_location_;
};

}  // namespace vantrel
