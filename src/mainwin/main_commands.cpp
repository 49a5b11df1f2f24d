// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwin/main_commands.h"

#include <algorithm>
#include <filesystem>

#include "common/ansi_text.h"
#include "lending/lending.h"
#include "lists/loans_by_age.h"
#include "lists/record_list.h"
#include "search/search_criteria.h"
#include "storage/master_password.h"
#include "storage/settings_file.h"

namespace vantrel {

// All five arguments are kept as references, so they must outlive this object.
MainCommands::MainCommands(Library& library, Settings& settings, Prompts& prompts, Progress& progress, MainView& view)
    : library_(library), settings_(settings), prompts_(prompts), progress_(progress), view_(view) {}

// Silent on success, and returns whether the status was good, so a caller can report a step and
// branch on it in one expression.
bool MainCommands::Report(const Status& status) {
  if (status.ok()) return true;
  prompts_.inform(status.message(), Icon::Stop);
  return false;
}

bool MainCommands::ReadCurrent() {
  // Only a read error counts as failure; a position past the end of the file still returns true.
  if (library_.ReadRecord(library_.CurrentRecord, current_) == ReadResult::Error) {
    Report(Status::Error("Cannot read record " + std::to_string(library_.CurrentRecord) + " of " +
                         library_.LibraryPath() + ": " + library_.last_error()));
    return false;
  }
  return true;
}

bool MainCommands::RefreshCount() {
  if (library_.RefreshRecordCount() != ReadResult::Error) return true;
  Report(library_.ReadFailure());
  return false;
}

// The common end of the commands that move or change records: they set CurrentRecord and leave it
// to this method to bring it into range, read the record and draw it. When the count cannot be
// read, the screen stays as it was.
void MainCommands::ShowCurrentRecord() {
  if (!RefreshCount()) return;
  // Another station may have removed records since this one last looked.
  if (library_.CurrentRecord > library_.record_count()) library_.CurrentRecord = library_.record_count();
  // This second limit has to come last: in an empty library the count is 0, the line above lowers
  // the position to 0, and this one raises it to 1. With 10 records, position 12 becomes 10.
  if (library_.CurrentRecord < 1) library_.CurrentRecord = 1;
  ReadCurrent();
  view_.show_record(DisplayOf(current_, library_.CurrentRecord, library_.record_count()));
  // From here on the screen holds a record of this library, and StoreScreenToRecord may write it
  // back.
  record_shown_ = true;
}

// Writes what is typed on screen into the current record. It returns true also when there is
// nothing to store, and false only after the user has been told why; a caller must then stop,
// because showing another record would replace the typing. The fields are put over a fresh read of
// the record, not over current_, so that changes made on disk to other parts of it are kept.
bool MainCommands::StoreScreenToRecord() {
  if (!library_.EditMode || !record_shown_) return true;
  ItemRecord r;
  switch (library_.ReadRecord(library_.CurrentRecord, r)) {
    case ReadResult::Error:
      return Report(Status::Error("Cannot read record " + std::to_string(library_.CurrentRecord) + " of " +
                                  library_.LibraryPath() + ": " + library_.last_error()));
    case ReadResult::EndOfFile:
      return true;  // gone from the file (another station, a corrupt count): writing would invent it
    case ReadResult::Ok: break;
  }
  if (Status s = FieldsIntoRecord(view_.read_fields(), r); !s) {
    prompts_.inform(s.message(), Icon::Exclamation);
    return false;
  }
  if (!Report(library_.WriteRecord(library_.CurrentRecord, r))) return false;
  // Updated only after the write succeeded, so current_ matches the file. The three texts kept
  // next are what AddRecord offers for reuse.
  current_ = r;
  last_media_type_ = std::string(r.Media_Type.stored());
  last_category_ = std::string(r.Category.stored());
  last_location_ = std::string(r.Location.stored());
  return true;
}

bool MainCommands::PrepareFileCommand(FileCommand command) {
  if (command == FileCommand::EditModeOnly && !library_.EditMode) return false;
  if (!StoreScreenToRecord()) return false;
  // A header that cannot be saved is reported but does not stop the command; only the mode and
  // unsaved typing do.
  Report(library_.SaveHeader());
  return true;
}

void MainCommands::EnterEditMode() {
  if (!library_.writable()) return EnterViewMode();
  // The edit lock first, without waiting: of two stations deciding at once,
  // only one gets it, and only that one sets the flag.
  const Library::LockResult lock = library_.TakeStationEditLock();
  // Another station holds the lock. The note about the holder is added when there is one, and this
  // station goes on in View mode.
  if (lock == Library::LockResult::Busy) {
    const std::string note = library_.EditLockHolderNote();
    prompts_.inform(note.empty() ? std::string(kAnotherStationEdits) : kAnotherStationEdits + ("\r\n\r\n" + note),
                    Icon::Exclamation);
    EnterViewMode();
    return;
  }
  if (lock == Library::LockResult::Error && !library_.station_locks_supported()) {
    // The lock file beside the library cannot be made or read: another station may be editing.
    prompts_.inform(library_.edit_lock_failure().message() + "\r\n\r\n" + kLockUnreadable, Icon::Exclamation);
    EnterViewMode();
    return;
  }
  if (lock == Library::LockResult::Ok || !settings_.NetworkMode) {
    view_.apply_mode(true, true);
    library_.EditMode = true;
    Report(library_.TakeEditLock());
    if (!library_.station_locks_supported() && !told_no_locks_) prompts_.inform(kNoStationLocks, Icon::Information);
    if (!library_.station_locks_supported()) told_no_locks_ = true;
    return;
  }
  // The lock call failed: the flag is tested and set in one step, and the user
  // is told only after it, since a station deciding while a message stands
  // would find the flag still clear.
  Result<bool> taken = library_.TakeEditLockIfFree();
  // Three results are told apart: no outcome with a bad status means the flag could not be tested,
  // no outcome with a good status means another station has it, and an outcome means this station
  // has now set it.
  if (!taken.outcome && !taken.status) {
    prompts_.inform(taken.status.message() + "\r\n\r\n" + kLockUnreadable, Icon::Exclamation);
    EnterViewMode();
    return;
  }
  if (!taken.outcome) {
    EnterViewMode();
    prompts_.inform(kAnotherStationEdits, Icon::Exclamation);
    return;
  }
  view_.apply_mode(true, true);
  library_.EditMode = true;
  Report(taken.status);
}

// Changes only the screen and the flags in memory. It neither stores typing nor gives back a lock,
// so a caller leaving Edit mode does both first, as ViewModeCommand does. Paste is switched off
// too, and a new copy is needed before it works again.
void MainCommands::EnterViewMode() {
  view_.apply_mode(false, settings_.ViewModeMayLend && library_.writable());
  paste_enabled_ = false;
  view_.set_paste_enabled(false);
  library_.EditMode = false;
}

void MainCommands::ChooseStartMode() {
  if (!library_.writable()) {
    EnterViewMode();
  } else if (!settings_.NetworkMode) {
    EnterEditMode();
  } else if (settings_.PasswordForEdit) {
    EnterViewMode();
  } else {
    ItemRecord first;
    switch (library_.ReadRecord(1, first)) {
      case ReadResult::Error:
        // A lock that cannot be read may be another station's: never take it.
        prompts_.inform(library_.ReadFailure().message() + "\r\n\r\n" + kLockUnreadable, Icon::Exclamation);
        EnterViewMode();
        return;
      case ReadResult::EndOfFile:  // a new library: no station holds it
        first.EditLock = kFalse;
        break;
      case ReadResult::Ok: break;
    }
    // A flag that is set leads to View mode here even if its station has stopped; EditModeCommand
    // is where the user can take over such a flag.
    if (first.EditLock == kFalse) EnterEditMode();  // takes the lock
    else EnterViewMode();
  }
}

void MainCommands::ForgetRecordList() {
  list_exists_ = false;
  view_.set_list_exists(false);
}

void MainCommands::MarkListExists() {
  list_exists_ = true;
  view_.set_list_exists(true);
}

void MainCommands::First() {
  library_.CurrentRecord = 1;
  ShowCurrentRecord();
}

void MainCommands::Last() {
  // The count is refreshed first, so that records added by another station are included.
  if (!RefreshCount()) return;
  library_.CurrentRecord = library_.record_count();
  ShowCurrentRecord();
}

void MainCommands::Step(const SearchCriteria& criteria, int direction) {
  if (!StoreScreenToRecord()) return;
  if (!RefreshCount()) return;
  const int32_t count = library_.record_count();
  // Without criteria the step wraps around: with 10 records, one forward from 10 gives 11 and so
  // 1, and one back from 1 gives 0 and so 10.
  if (criteria.search_by == SearchBy::NoCriteria) {
    int32_t n = library_.CurrentRecord + direction;
    if (n > count) n = 1;
    if (n < 1) n = count;
    library_.CurrentRecord = n;
    ShowCurrentRecord();
    return;
  }
  view_.set_index_text("SEARCHING...");
  Result<int32_t> found = FindNextMatch(library_, library_.CurrentRecord, direction, criteria);
  if (!found.status) {
    Report(found.status);
  } else if (found.outcome == 0) {
    prompts_.inform(direction > 0
                        ? "NO records meet the search criteria in that direction...  Try the PREVIOUS button..."
                        : "NO records meet the search criteria in that direction...  Try the NEXT button...",
                    Icon::Stop);
  } else {
    library_.CurrentRecord = found.outcome;
  }
  ShowCurrentRecord();
}

void MainCommands::Next(const SearchCriteria& criteria) { Step(criteria, +1); }
void MainCommands::Previous(const SearchCriteria& criteria) { Step(criteria, -1); }

void MainCommands::IndexBarPress(double x, double width) {
  if (!StoreScreenToRecord()) return;
  if (!RefreshCount()) return;
  library_.CurrentRecord = IndexBarRecord(x, width, library_.record_count());
  ShowCurrentRecord();
}

void MainCommands::GoTo() {
  std::string answer = prompts_.input(kGoToPrompt, "", "");
  // Counted after the prompt, since the number of records may change while it stands open. A
  // result of 0 from GoToRecord leaves the position alone.
  if (!RefreshCount()) return;
  int32_t n = GoToRecord(answer, library_.record_count());
  if (n == 0) return;
  library_.CurrentRecord = n;
  ShowCurrentRecord();
}

void MainCommands::AddRecord() {
  if (!library_.EditMode) return;  // view-mode stations never change records
  // Besides saving the typing, this refreshes the three texts for reuse, so the new record gets
  // those of the record just left.
  if (!StoreScreenToRecord()) return;
  if (!Report(library_.AppendBlankRecord())) return;
  // The blank record has to be drawn before the reused texts are put in, or drawing it would wipe
  // them. They are only on screen at first and reach the file with the next StoreScreenToRecord.
  ShowCurrentRecord();
  auto shown = [](const std::string& stored) { return AnsiToUtf8(TrimRight(stored)); };
  std::string media = shown(last_media_type_);
  std::string category = shown(last_category_);
  std::string location = shown(last_location_);
  // A null pointer tells the view that reuse of that field is switched off.
  view_.set_new_record_texts(settings_.ReuseMediaType ? &media : nullptr, settings_.ReuseCategory ? &category : nullptr,
                             settings_.ReuseLocation ? &location : nullptr);
  view_.focus_media_type();
}

void MainCommands::DeleteRecord() {
  if (!library_.EditMode) return;  // view-mode stations never change records
  if (!prompts_.confirm_destructive(kDeleteQuestion)) return;
  // Deleting shifts record numbers, so a list made earlier no longer fits; it is dropped before
  // the attempt, whatever the result.
  ForgetRecordList();
  Report(library_.DeleteRecord(progress_));
  ShowCurrentRecord();
}

void MainCommands::CopyRecord() {
  if (!library_.EditMode) return;  // view-mode stations never change records
  if (!StoreScreenToRecord()) return;
  // The copy starts from a blank record and takes only the screen's fields, so anything they do
  // not cover stays as in a new record.
  ItemRecord copy = library_.blank_record();
  if (Status s = FieldsIntoRecord(view_.read_fields(), copy); !s) {
    prompts_.inform(s.message(), Icon::Exclamation);
    return;
  }
  copied_ = copy;
  paste_enabled_ = true;
  view_.set_paste_enabled(true);
}

void MainCommands::PasteToNewRecord() {
  if (!paste_enabled_) return;
  const int32_t before = library_.record_count();
  AddRecord();
  // AddRecord returns nothing, so an unchanged count is the sign that it stopped early; writing
  // then would overwrite the record that was already there.
  if (library_.record_count() == before) return;  // the add did not happen
  Report(library_.WriteRecord(library_.CurrentRecord, copied_));
  ShowCurrentRecord();
}

void MainCommands::PasteOverRecord() {
  if (!library_.EditMode) return;  // view-mode stations never change records
  if (!paste_enabled_) return;
  if (!prompts_.confirm_destructive(kPasteOverQuestion)) return;
  if (Report(library_.WriteRecord(library_.CurrentRecord, copied_))) Report(library_.SaveHeader());
  ShowCurrentRecord();
}

bool MainCommands::ToggleSpeedOption(int which) {
  // 0 is the media type, 1 the category, and any other number the location.
  bool* option = which == 0   ? &settings_.ReuseMediaType
                 : which == 1 ? &settings_.ReuseCategory
                              : &settings_.ReuseLocation;
  if (!library_.EditMode) return *option;  // a View-mode station changes no settings of editing
  *option = !*option;
  return *option;
}

bool MainCommands::ListButton(const SearchCriteria& criteria, RecordList& list) {
  if (!StoreScreenToRecord()) return false;
  Report(library_.SaveHeader());
  if (!list_exists_) MarkListExists();
  // A failed build is reported, yet the method still returns true: false means only that the
  // typing could not be stored.
  Report(list.BuildNew(library_, settings_, criteria, progress_, prompts_));
  return true;
}

bool MainCommands::LoansByAgeList(const CalendarDate& today, int days, RecordList& list) {
  if (!StoreScreenToRecord()) return false;
  Report(library_.SaveHeader());
  if (!list_exists_) MarkListExists();
  LoansByAge found;
  Status s = BuildLoansByAgeList(list, library_, settings_, today, days, progress_, prompts_, found);
  Report(s);
  // The count of unreadable dates is told only after a build that succeeded, so the user gets one
  // message, not two.
  if (s && found.unreadable > 0) prompts_.inform(UnreadableLoanDatesText(found.unreadable), Icon::Information);
  return true;
}

void MainCommands::GoToListedRecord(int32_t record) {
  if (!RefreshCount()) return;
  // Only moves the position; drawing the record is left to a later ShowCurrentRecord.
  library_.CurrentRecord = std::clamp(record, 1, library_.record_count());
}

// Returns a catalog number only when the bulk window is to be opened; the other outcomes give
// nullopt. A cancelled loan leaves the screen undrawn, while a failed one is reported and the
// record drawn again from the file.
std::optional<std::string> MainCommands::LoanOutCommand(const Clock& clock) {
  if (!StoreScreenToRecord()) return std::nullopt;
  Result<LoanOutOutcome> r = LoanOut(library_, current_, prompts_, clock);
  switch (r.outcome) {
    case LoanOutOutcome::OpenBulkWindow: return std::string(current_.Catalog_Number.stored());
    case LoanOutOutcome::Cancelled: return std::nullopt;
    case LoanOutOutcome::Failed: Report(r.status); break;
    case LoanOutOutcome::Done: break;
  }
  ShowCurrentRecord();
  return std::nullopt;
}

void MainCommands::ReceiveBackCommand() {
  Result<ReceiveOutcome> r = ReceiveBack(library_, current_, prompts_, progress_, [this] {
    // StoreScreenToRecord tells the user itself when it cannot store.
    return StoreScreenToRecord() ? Status::Ok() : Status::Told();
  });
  // Nothing was changed, so nothing is drawn again.
  if (r.outcome == ReceiveOutcome::NotOnLoan) return;
  // Typing that could not be stored stays on screen to be mended.
  if (r.status.told()) return;
  if (!r.status) Report(r.status);
  ShowCurrentRecord();
}

bool MainCommands::SortChecks(Drives& drives) {
  if (!RefreshCount()) return false;
  if (library_.record_count() > kSortLimit) {
    prompts_.inform("Sort limited to 32,000 records...", Icon::Exclamation);
    return false;
  }
  // The sorted copy is written beside the library, so that is where room must be.
  std::string folder = std::filesystem::path(library_.LibraryPath()).parent_path().string();
  // A library path without a folder part means the current folder.
  if (folder.empty()) folder = ".";
  const int64_t free = drives.space(folder).free_bytes;
  // A negative value means the free space is unknown, and the sort may go on. Otherwise a library
  // of 500,000 bytes needs at least 501,000 free.
  if (free >= 0 && free < library_.FileLength() + 1000) {
    prompts_.inform("Not enough FREE drive space for sorting...", Icon::Exclamation);
    return false;
  }
  // Last, so that a refused sort writes nothing.
  return StoreScreenToRecord();
}

bool MainCommands::BackupChecks(Drives& drives) {
  if (drives.floppy_count() == 0) prompts_.inform("NO Floppy Drive detected", Icon::Stop);
  if (!StoreScreenToRecord()) return false;
  return Report(library_.SaveHeader());
}

bool MainCommands::EditModeAvailable() {
  if (!library_.writable()) return false;
  ItemRecord first;
  switch (library_.ReadRecord(1, first)) {
    case ReadResult::Error: return false;  // an unreadable lock counts as held
    case ReadResult::EndOfFile: return true;
    case ReadResult::Ok: break;
  }
  // Tested before asking about other stations: with this station's own lock, Edit mode is on offer
  // only if it is not already on.
  if (library_.holds_station_edit_lock()) return !library_.EditMode;  // the lock is this station's own
  const Library::LockResult held = library_.EditLockHeldElsewhere();
  if (held == Library::LockResult::Busy) return false;  // a station is editing now
  if (first.EditLock == kFalse) return true;
  // The flag without a holder was left by a station that stopped; where there
  // are no locks to tell, the flag alone counts.
  return held == Library::LockResult::Ok;
}

// True only if the flag is set in record 1 and the lock test finds no holder. Where the locks
// cannot be tested the answer is false, so the user is not asked to override a flag that may be in
// use.
bool MainCommands::StaleFlag() {
  ItemRecord first;
  if (library_.holds_station_edit_lock()) return false;  // set by this station
  if (library_.ReadRecord(1, first) != ReadResult::Ok || first.EditLock == kFalse) return false;
  return library_.EditLockHeldElsewhere() == Library::LockResult::Ok;
}

void MainCommands::EditModeCommand() {
  if (!library_.writable()) {
    prompts_.inform(ReadOnlyLibraryText(library_.LibraryPath()), Icon::Exclamation);
    return;
  }
  if (settings_.PasswordForEdit) {
    std::string answer = prompts_.password(kPasswordPrompt, kProgramTitle);
    auto ansi = Utf8ToAnsi(answer);
    // An answer that cannot be written in the ANSI character set counts as a wrong password.
    if (!ansi || !CheckMasterPassword(settings_, *ansi)) {
      prompts_.inform(kWrongEditPassword);
      return;
    }
  }
  if (StaleFlag() && !prompts_.confirm_destructive(kStaleLockQuestion)) return;
  EnterEditMode();
  // EnterEditMode may have ended in View mode, so the mode is tested again before the old format
  // is converted.
  if (library_.EditMode && library_.format_is_old() && format_update_) format_update_();
}

void MainCommands::LibraryOpened() {
  // Cleared first: the screen still shows the previous library, and storing it now would write its
  // fields into this one.
  record_shown_ = false;
  ForgetRecordList();
  if (!library_.writable()) prompts_.inform(ReadOnlyLibraryText(library_.LibraryPath()), Icon::Information);
  ChooseStartMode();
  // A count the opening recovered from the file length reaches the file only now.
  if (library_.EditMode) Report(library_.SaveHeader());
  // The update takes over from here, so the record is not drawn by this call. The message further
  // down is for an old library that is not being converted.
  if (library_.format_is_old() && library_.EditMode && format_update_) return format_update_();
  ShowCurrentRecord();
  if (library_.format_is_old()) prompts_.inform(OldLibraryInViewModeText(library_.LibraryPath()), Icon::Information);
}

void MainCommands::LibraryReplaced() {
  record_shown_ = false;
  ForgetRecordList();
  if (library_.format_is_old() && library_.EditMode && format_update_) return format_update_();
  ShowCurrentRecord();
}

void MainCommands::ViewModeCommand() {
  // Has to run while EditMode is still set, as it stores nothing in View mode.
  if (!StoreScreenToRecord()) return;
  Report(library_.SaveHeader());
  // The flag is cleared before the station lock is given up. The other way round, a station could
  // take the lock and set the flag in between, and this one would then clear it.
  if (library_.EditMode) Report(library_.ReleaseEditLock());
  library_.ReleaseStationEditLock();
  EnterViewMode();
}

bool MainCommands::Shutdown(const std::string& settings_dir) {
  // False means the typing could not be stored and the program has to stay open with it.
  if (!StoreScreenToRecord()) return false;
  SaveAndRelease(settings_dir, [this](const Status& s) { Report(s); });
  return true;
}

// Passes every status to `tell`, good ones included, so `tell` has to filter them. A failed step
// does not stop the later ones, so the locks are given back even if saving failed.
void MainCommands::SaveAndRelease(const std::string& settings_dir, const std::function<void(const Status&)>& tell) {
  // Before a record was shown (a quit during start-up) there is nothing to save
  // but the lock to give back.
  if (record_shown_) tell(library_.SaveHeader());
  tell(SaveSettings(settings_, settings_dir));
  if (library_.EditMode) tell(library_.ReleaseEditLock());
  library_.ReleaseStationEditLock();
  ForgetRecordList();
}

namespace {
// A log line is one line: the messages written for boxes may hold line breaks.
std::string OneLine(std::string text) {
  // Each character is replaced by itself, so a "\r\n" becomes two spaces.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}
}  // namespace

// Ends the session without asking or showing anything: what would have been a message is returned
// as lines of text. Unlike Shutdown it cannot be refused, so fields that cannot be stored are
// given up one by one while the rest are saved.
std::vector<std::string> MainCommands::EndSession(const std::string& settings_dir) {
  std::vector<std::string> told;
  auto tell = [&told](const Status& s) {
    if (!s) told.push_back(OneLine(s.message()));
  };
  ItemRecord r;
  // EndOfFile also stands for "nothing to save" here, in View mode or before a record was shown;
  // all the branches below then pass it by.
  const ReadResult read =
      library_.EditMode && record_shown_ ? library_.ReadRecord(library_.CurrentRecord, r) : ReadResult::EndOfFile;
  if (read == ReadResult::Error) {
    told.push_back(OneLine("The shown record was not saved: cannot read record " +
                           std::to_string(library_.CurrentRecord) + " of " + library_.LibraryPath() + ": " +
                           library_.last_error()));
  } else if (read == ReadResult::Ok && DisplayOf(r, 0, 0).fields != DisplayOf(current_, 0, 0).fields) {
    // The disk no longer holds what was shown, so another writer's change is kept and the typing
    // is not written over it. The comparison uses 0 for both number and count, so only the fields
    // can differ.
    told.push_back("The shown record was not saved: record " + std::to_string(library_.CurrentRecord) +
                   " changed on disk after it was shown.");
  } else if (read == ReadResult::Ok) {
    for (const FieldRefusal& f : StorableFieldsIntoRecord(view_.read_fields(), r))
      told.push_back(OneLine("The " + f.field + " field keeps its stored value: " + f.reason + "."));
    Status written = library_.WriteRecord(library_.CurrentRecord, r);
    tell(written);
    if (written) current_ = r;
  }
  SaveAndRelease(settings_dir, tell);
  return told;
}

}  // namespace vantrel
