// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's record operations, driven through a fake window.
#include <gtest/gtest.h>
#include <unistd.h>

#include "mainwin/main_commands.h"
#include "search/search_criteria.h"
#include "storage/master_password.h"
#include "storage/settings_file.h"
#include "support/fake_drives.h"
#include "support/fake_main_view.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::FakeDrives;
using testing::FakeView;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;

// These tests run MainCommands against a real library file in a temporary directory, with the
// window, questions, progress and drives faked. A test first calls MakeLibrary, which leaves
// record 1 on screen in edit mode. It then types by assigning to view.fields, queues the answers a
// command will need, and runs the command. The outcome is checked in library.CurrentRecord, in
// what the view was given to show, and in the records read back through Read and Title. Answers
// must be queued before the command that asks for them.
class MainCommandsTest : public ::testing::Test {
 protected:
  TempDir dir;
  Library library;
  Settings settings;
  // ADD_FAILURE marks the test as failed without stopping it, so later checks still run.
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  FakeView view;
  // Members are built in the order they are declared, so this one has to stay below the five
  // objects it is given. Tests change settings and view after this point and expect the commands
  // to notice.
  MainCommands commands{library, settings, prompts, progress, view};

  // A library of n records titled "Item 1".."Item n", opened in edit mode.
  void MakeLibrary(int n) {
    // An ASSERT in a helper returns from the helper only. The calling test goes on, so a failure
    // here is usually followed by others that mean nothing by themselves.
    ASSERT_TRUE(library.OpenLibraryFile(dir.file("lib.ZOR")));
    library.EditMode = true;
    for (int i = 1; i <= n; ++i) {
      ItemRecord r = ItemRecord::Blank();
      r.Title.set("Item " + std::to_string(i));
      // Record 1 also carries the library's header fields. It is written unlocked, so a lock found
      // there later was taken by EnterEditMode below.
      if (i == 1) {
        r.RecordCount = n;
        r.EditLock = kFalse;
      }
      ASSERT_TRUE(library.WriteRecord(i, r));
    }
    // The count is set once all n slots exist, and before the commands show "Record 1 of n".
    library.set_record_count(n);
    commands.EnterEditMode();
    commands.ShowCurrentRecord();
  }
  // Reads from the library, not from the screen, so it shows what was really stored. It uses
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  ItemRecord Read(int n) {
    ItemRecord r;
    EXPECT_EQ(library.ReadRecord(n, r), ReadResult::Ok);
    return r;
  }
  // The text is copied into a string while the temporary record from Read still exists.
  std::string Title(int n) { return std::string(Read(n).Title.trimmed()); }
  // A criterion left at its defaults selects nothing in particular: Next and Previous then step
  // through all records and wrap at the ends.
  SearchCriteria none;
};

TEST_F(MainCommandsTest, ShowsRecordOneWithCounterAndBar) {
  MakeLibrary(1);
  EXPECT_EQ(view.shown.counter, "Record  1 of  1");
  EXPECT_EQ(view.shown.percent, 100);
  EXPECT_EQ(view.shown.fields.title, "Item 1");
  // Rating 10, quantity 1 and value 0 come from ItemRecord::Blank(), as MakeLibrary sets only the
  // title and the header fields.
  EXPECT_EQ(view.shown.fields.rating, "10");
  EXPECT_EQ(view.shown.fields.quantity, "1");
  EXPECT_EQ(view.shown.fields.value, "0");
  EXPECT_FALSE(view.shown.loan.on_loan);
}

TEST_F(MainCommandsTest, NextAndPreviousWrapWithoutCriterion) {
  MakeLibrary(3);
  // With three records, Previous from 1 wraps to 3, and Next from 3 wraps back to 1.
  commands.Previous(none);
  EXPECT_EQ(library.CurrentRecord, 3);
  commands.Next(none);
  EXPECT_EQ(library.CurrentRecord, 1);
  commands.Next(none);
  EXPECT_EQ(library.CurrentRecord, 2);
  commands.Last();
  EXPECT_EQ(library.CurrentRecord, 3);
  commands.First();
  EXPECT_EQ(library.CurrentRecord, 1);
}

TEST_F(MainCommandsTest, SingleRecordLibraryStaysOnRecordOne) {
  MakeLibrary(1);
  // With one record, both wrapping and jumping must land on record 1 again, never on 0 or 2.
  commands.Next(none);
  commands.Previous(none);
  commands.Last();
  commands.First();
  EXPECT_EQ(library.CurrentRecord, 1);
  EXPECT_EQ(view.shown.counter, "Record  1 of  1");
}

// The notes box takes what the 1000-byte field holds once line breaks are CR LF.
TEST(NotesLimit, LineBreaksCountTwiceAndCharactersAreNeverSplit) {
  struct Case {
    std::string typed;
    // The limit counts stored bytes, but this counts UTF-8 bytes, so it can exceed 1000. In the
    // last case "café" takes 4 stored bytes and the 996 x's fill the field. The final é is dropped
    // whole, leaving 5 + 996 = 1001 UTF-8 bytes.
    size_t kept;  // bytes of the UTF-8 text kept
  } cases[] = {
      {std::string(1000, 'a'), 1000},
      {std::string(1001, 'a'), 1000},
      {std::string(999, 'a') + "\n", 999},                            // the break would make 1001
      {std::string(998, 'a') + "\nb", 999},                           // 998 + 2 = 1000, no room for b
      {std::string(500, '\n'), 500},                                  // 500 breaks, 1000 stored bytes
      {"caf\xC3\xA9" + std::string(996, 'x') + "\xC3\xA9", 5 + 996},  // é is one stored byte
  };
  for (const Case& c : cases) {
    std::string kept = NotesWithinLimit(c.typed);
    EXPECT_EQ(kept.size(), c.kept);
    // The result must be the beginning of the typed text, so a right length with altered content
    // fails too.
    EXPECT_EQ(kept, c.typed.substr(0, c.kept));
  }
}

TEST_F(MainCommandsTest, IndexBarMapsPositionToRecord) {
  // With 10 records on a bar 100 wide, x = 25 lies at 2.5 and gives record 3. Positions outside
  // the bar are held to the ends: -5 gives 1 and 130 gives 10.
  MakeLibrary(10);
  struct Case {
    double x;
    int32_t record;
  } cases[] = {{0, 1}, {10, 1}, {20, 2}, {25, 3}, {100, 10}, {-5, 1}, {130, 10}};
  for (const Case& c : cases) {
    commands.IndexBarPress(c.x, 100);
    EXPECT_EQ(library.CurrentRecord, c.record) << "x = " << c.x;
  }
}

TEST_F(MainCommandsTest, GoToAnswers) {
  // The cases share one library and run in order. "2.6" rounds to record 3, and the refused
  // answers after it must leave that record current. Text after a leading number is ignored, so
  // "12abc" gives 12, while 13 is past the last record.
  MakeLibrary(12);
  struct Case {
    const char* answer;
    int32_t record;
  } cases[] = {{"12abc", 12}, {"2.6", 3}, {"", 3}, {"0", 3}, {"-4", 3}, {"13", 3}, {"x5", 3}, {" 7", 7}};
  for (const Case& c : cases) {
    prompts.expect_input(kGoToPrompt, c.answer);
    commands.GoTo();
    EXPECT_EQ(library.CurrentRecord, c.record) << "answer " << c.answer;
  }
}

TEST_F(MainCommandsTest, LeavingStoresOrDropsEditsByCommand) {
  MakeLibrary(3);
  // FIRST, LAST and Go To drop the edit; NEXT, PREVIOUS and the index bar keep it.
  view.fields.title = "dropped by last";
  // Each command also moves, so the record to check is the one just left. Here that is record 1,
  // and the next edit is typed on record 3.
  commands.Last();
  EXPECT_EQ(Title(1), "Item 1");
  view.fields.title = "dropped by first";
  commands.First();
  EXPECT_EQ(Title(3), "Item 3");
  view.fields.title = "dropped by goto";
  prompts.expect_input(kGoToPrompt, "2");
  commands.GoTo();
  EXPECT_EQ(Title(1), "Item 1");
  view.fields.title = "kept by next";
  // Go To left record 2 current, so this edit lands there and Next moves on to 3.
  commands.Next(none);
  EXPECT_EQ(Title(2), "kept by next");
  view.fields.title = "kept by previous";
  commands.Previous(none);
  EXPECT_EQ(Title(3), "kept by previous");
  view.fields.title = "kept by index bar";
  // Previous went from 3 to 2, so this edit replaces "kept by next" in record 2. Position 0 then
  // leads to record 1.
  commands.IndexBarPress(0, 100);
  EXPECT_EQ(Title(2), "kept by index bar");
  view.fields.title = "undone";
  // Undo shows the stored record again, which also refills the fields the user types in.
  commands.UndoChanges();
  EXPECT_EQ(view.fields.title, "Item 1");
}

TEST_F(MainCommandsTest, StoringConvertsTheFields) {
  MakeLibrary(1);
  view.fields.media_type = "  Audio CD  ";
  view.fields.title = "  Spaced";
  view.fields.rating = "";
  view.fields.quantity = "2.5";
  view.fields.value = " 12.5 ";  // blanks around a number are fine
  view.fields.notes = "line one\nline two";
  view.fields.title = std::string(60, 'T');
  ASSERT_TRUE(commands.StoreScreenToRecord());
  ItemRecord r = Read(1);
  // The media type loses blanks on both sides and is then padded: 8 letters and 12 blanks fill its
  // 20 bytes.
  EXPECT_EQ(r.Media_Type.stored(), "Audio CD" + std::string(12, ' '));
  // The title field holds 50 bytes, so the last 10 of the 60 letters are cut without a message.
  EXPECT_EQ(r.Title.stored(), std::string(50, 'T'));
  // An empty rating is stored as 0, and 0 is shown as an empty field again further down.
  EXPECT_EQ(r.Personal_Rating, 0);
  EXPECT_EQ(r.Qty_in_Set, 2);  // a half goes to the even neighbour
  EXPECT_EQ(r.Value, 12.5);
  // Line breaks are stored as CR LF and turned back into a single LF for the screen.
  EXPECT_EQ(r.Notes.trimmed(), "line one\r\nline two");
  EXPECT_EQ(r.RecordCount, 1);  // header fields of record 1 stay
  // The remembered media type is the padded stored form, not the text as typed.
  EXPECT_EQ(commands.LastMediaType(), "Audio CD" + std::string(12, ' '));
  commands.ShowCurrentRecord();
  EXPECT_EQ(view.shown.fields.rating, "");
  EXPECT_EQ(view.shown.fields.value, "12.5");
  EXPECT_EQ(view.shown.fields.notes, "line one\nline two");
}

TEST_F(MainCommandsTest, LeadingSpacesOfTitleAreStored) {
  MakeLibrary(1);
  view.fields.title = "  Spaced";
  ASSERT_TRUE(commands.StoreScreenToRecord());
  // Unlike the media type, the title keeps its leading blanks: two blanks and six letters make the
  // 8 bytes compared.
  EXPECT_EQ(Read(1).Title.stored().substr(0, 8), "  Spaced");
}

TEST_F(MainCommandsTest, UnstorableValuesAreRefusedAndNothingIsWritten) {
  MakeLibrary(2);
  struct Case {
    // A pointer to member lets each row name the field it spoils, so one loop covers them all.
    std::string RecordFields::*field;
    const char* text;
    const char* message_start;
  } cases[] = {
      {&RecordFields::rating, "40000", "The PERSONAL RATING must be a number from -32768 to 32767."},
      {&RecordFields::quantity, "-40000", "The QUANTITY IN SET must be a number from -32768 to 32767."},
      {&RecordFields::title, "Omega \xCE\xA9", "The TITLE field holds a character that cannot be stored"},
      // Would otherwise be stored as 0 or 1 without a word (0 is "no rating").
      {&RecordFields::value, "$1,200.00", "The VALUE must be a number"},
      {&RecordFields::value, "1,200.00", "The VALUE must be a number"},
      {&RecordFields::value, "12.5abc", "The VALUE must be a number"},
      {&RecordFields::quantity, "two", "The QUANTITY IN SET must be a number"},
      {&RecordFields::rating, "ten", "The PERSONAL RATING must be a number"},
      {&RecordFields::rating, "1 0", "The PERSONAL RATING must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Loads the stored record again, so the bad text of the previous case does not raise its own
    // message first.
    commands.ShowCurrentRecord();
    // Member access binds tighter than .*, so this reads as view.fields.*(c.field).
    view.fields.*c.field = c.text;
    prompts.expect_message_starting(c.message_start);
    commands.Next(none);
    EXPECT_EQ(library.CurrentRecord, 1) << "stays on the record to be mended";
    // Nor does closing the program lose the typing: it stays open to mend it.
    prompts.expect_message_starting(c.message_start);
    // Shutdown tries to store the screen as well, so the same message comes a second time and must
    // be queued again.
    EXPECT_FALSE(commands.Shutdown(dir.path().string()));
    // Comparing the whole record shows that no other field was written before the bad one was
    // found. The lock is kTrue because MakeLibrary entered edit mode.
    EXPECT_EQ(Read(1), [&] {
      ItemRecord r = ItemRecord::Blank();
      r.Title.set("Item 1");
      r.RecordCount = 2;
      r.EditLock = kTrue;
      return r;
    }());
  }
  view.fields.title = "Caf\xC3\xA9 \xE2\x82\xAC";  // é and € are Windows-1252
  // The last case left "1 0" in the rating, which would make Next refuse again.
  view.fields.rating = "7";
  view.fields.quantity = "1";
  commands.Next(none);
  // Each character becomes one Windows-1252 byte: é is E9 and € is 80.
  EXPECT_EQ(Read(1).Title.trimmed(), "Caf\xE9 \x80");
}

TEST_F(MainCommandsTest, ViewModeNeverStores) {
  MakeLibrary(2);
  commands.EnterViewMode();
  // Typed after the switch to view mode, so Next is the only step that could store it.
  view.fields.title = "typed in view mode";
  commands.Next(none);
  EXPECT_EQ(Title(1), "Item 1");
  EXPECT_FALSE(view.edit_mode);
  EXPECT_FALSE(view.lending);
}

TEST_F(MainCommandsTest, AddUsesSpeedOptionsFromLastStoredRecord) {
  MakeLibrary(1);
  settings.ReuseMediaType = true;
  settings.ReuseLocation = true;
  // Before anything was stored the last values are empty.
  commands.AddRecord();
  // AddRecord appends a record and makes it current, so the typing that follows belongs to record
  // 2.
  EXPECT_EQ(library.record_count(), 2);
  EXPECT_EQ(view.fields.media_type, "");
  EXPECT_TRUE(view.focused);
  view.fields.media_type = "Book";
  view.fields.location = "Shelf 2";
  view.fields.category = "MUSIC - Jazz";
  commands.AddRecord();  // stores record 2 first
  EXPECT_EQ(Read(2).Media_Type.trimmed(), "Book");
  EXPECT_EQ(library.CurrentRecord, 3);
  EXPECT_EQ(view.fields.media_type, "Book");
  EXPECT_EQ(view.fields.location, "Shelf 2");
  EXPECT_EQ(view.fields.category, "");  // category option is off
  EXPECT_EQ(Read(3).Media_Type.trimmed(), "") << "speed texts are only on screen";
  // The count is kept in record 1, so adding record 3 has to update record 1 as well.
  EXPECT_EQ(Read(1).RecordCount, 3);
}

TEST_F(MainCommandsTest, DeleteCases) {
  MakeLibrary(3);
  // Deleting renumbers the records that follow, so a list made earlier no longer fits. Answering
  // No must leave it marked as existing, and Yes must clear the mark.
  commands.MarkListExists();
  prompts.expect_message(kDeleteQuestion, Answer::No);
  commands.DeleteRecord();
  EXPECT_EQ(library.record_count(), 3);
  EXPECT_TRUE(view.list_exists);

  prompts.expect_message(kDeleteQuestion, Answer::Yes);
  commands.DeleteRecord();  // record 1: record 2 moves into its place
  EXPECT_FALSE(view.list_exists);
  EXPECT_EQ(library.record_count(), 2);
  EXPECT_EQ(view.shown.fields.title, "Item 2");
  // Record 2 moves into slot 1, but the header belongs to the slot: count, format version and lock
  // must be there afterwards, though the moved record never carried them.
  EXPECT_EQ(Read(1).RecordCount, 2);
  EXPECT_EQ(Read(1).FormatVersion.trimmed(), "5.2");
  EXPECT_EQ(Read(1).EditLock, kTrue);
  ASSERT_FALSE(progress.captions.empty());
  EXPECT_EQ(progress.captions.back(), "Deleting and Re-Indexing...");

  // "Item 2" and "Item 3" are left, so Last goes to record 2. Deleting it leaves no record 2, and
  // the view falls back to record 1.
  commands.Last();
  prompts.expect_message(kDeleteQuestion, Answer::Yes);
  commands.DeleteRecord();  // the last record: the new last one shows
  EXPECT_EQ(library.CurrentRecord, 1);
  EXPECT_EQ(view.shown.fields.title, "Item 2");

  prompts.expect_message(kDeleteQuestion, Answer::Yes);
  commands.DeleteRecord();  // the only record: one blank record stays
  // A library never drops to zero records, as record 1 also has to hold the header.
  EXPECT_EQ(library.record_count(), 1);
  EXPECT_EQ(view.shown.fields.title, "");
  EXPECT_EQ(view.shown.counter, "Record  1 of  1");
  EXPECT_EQ(prompts.messages().front().title, "ZOR Confirm");
  // Enter answers No: nothing is deleted by accident.
  EXPECT_EQ(prompts.messages().front().buttons, Buttons::YesNoDefaultNo);
}

TEST_F(MainCommandsTest, CopyAndPaste) {
  MakeLibrary(5);
  // The loan is written straight to the file, and Next then reads it when it moves to record 2.
  ItemRecord lent = Read(2);
  lent.On_Loan_To.set("Smith");
  lent.Loaned_On.set("01-02-1995");
  lent.Times_Borrowed = 4;
  ASSERT_TRUE(library.WriteRecord(2, lent));
  commands.Next(none);
  EXPECT_FALSE(view.paste_enabled);
  commands.CopyRecord();
  EXPECT_TRUE(view.paste_enabled);
  // A copy describes the item but not its lending history, so the borrower and the borrow count of
  // 4 are cleared in it.
  EXPECT_FALSE(commands.copied_record().OnLoan());
  EXPECT_EQ(commands.copied_record().Times_Borrowed, 0);

  commands.First();
  prompts.expect_message(kPasteOverQuestion, Answer::Yes);
  commands.PasteOverRecord();
  EXPECT_EQ(Title(1), "Item 2");
  // Pasting over record 1 replaces the item but must keep the header. A count taken from the copy
  // would no longer match the five records.
  EXPECT_EQ(Read(1).RecordCount, 5);
  EXPECT_EQ(library.record_count(), 5);
  EXPECT_EQ(Read(1).FormatVersion.trimmed(), "5.2");

  // Adds record 6 without a question, since nothing is overwritten.
  commands.PasteToNewRecord();
  EXPECT_EQ(library.record_count(), 6);
  EXPECT_EQ(Title(6), "Item 2");
  EXPECT_FALSE(Read(6).OnLoan());

  // View mode and back: the paste items stay off until the next copy.
  commands.EnterViewMode();
  commands.EnterEditMode();
  EXPECT_FALSE(view.paste_enabled);
  EXPECT_FALSE(commands.paste_enabled());
}

TEST_F(MainCommandsTest, ChooseStartModeFollowsNetworkSettingsAndLock) {
  MakeLibrary(1);
  // Without network mode the lock is ignored and editing starts even if it is set. On a network, a
  // required password always means view mode at the start; otherwise the lock decides.
  struct Case {
    bool network, password_for_edit;
    int16_t lock;
    bool edit;
  } cases[] = {{false, false, kTrue, true},
               {true, true, kFalse, false},
               {true, false, kFalse, true},
               {true, false, kTrue, false}};
  for (const Case& c : cases) {
    settings.NetworkMode = c.network;
    settings.PasswordForEdit = c.password_for_edit;
    ItemRecord first = Read(1);
    first.EditLock = c.lock;
    ASSERT_TRUE(library.WriteHeaderRecord(first));
    // Cleared so that edit mode can only come from ChooseStartMode, not from the case before.
    library.EditMode = false;
    commands.ChooseStartMode();
    EXPECT_EQ(library.EditMode, c.edit);
    EXPECT_EQ(view.edit_mode, c.edit);
    if (c.edit) {
      // Entering edit mode takes the lock, including in the case where it was free.
      EXPECT_EQ(Read(1).EditLock, kTrue);
    }
  }
}

TEST_F(MainCommandsTest, EditModeWithPassword) {
  MakeLibrary(1);
  settings.NetworkMode = true;
  settings.PasswordForEdit = true;
  ASSERT_TRUE(SetMasterPassword(settings, "Secret"));
  // The command releases the lock MakeLibrary took, which is what makes edit mode available again.
  commands.ViewModeCommand();
  EXPECT_EQ(Read(1).EditLock, kFalse);
  EXPECT_TRUE(commands.EditModeAvailable());

  // A wrong answer brings one message and leaves view mode on; the question is not repeated until
  // the command is given again.
  prompts.expect_input(kPasswordPrompt, "wrong").expect_message(kWrongEditPassword);
  commands.EditModeCommand();
  EXPECT_FALSE(library.EditMode);
  // The password is compared without regard to case.
  prompts.expect_input(kPasswordPrompt, "sEcReT");
  commands.EditModeCommand();
  EXPECT_TRUE(library.EditMode);
  EXPECT_EQ(Read(1).EditLock, kTrue);
  EXPECT_FALSE(commands.EditModeAvailable()) << "this station holds the lock itself";
  EXPECT_EQ(prompts.input_titles().back(), "Vantrel");
}

TEST_F(MainCommandsTest, EmptyPasswordAcceptsCancel) {
  MakeLibrary(1);
  settings.PasswordForEdit = true;
  commands.EnterViewMode();
  // The question is asked even though no master password was set, and an empty answer matches the
  // empty password.
  prompts.expect_input(kPasswordPrompt, "");
  commands.EditModeCommand();
  EXPECT_TRUE(library.EditMode);
}

TEST_F(MainCommandsTest, ViewModeStoresTypingAndReleasesLock) {
  MakeLibrary(1);
  settings.ViewModeMayLend = true;
  view.fields.title = "typed before view mode";
  // The command stores the screen before leaving edit mode, as nothing can be stored afterwards.
  commands.ViewModeCommand();
  EXPECT_EQ(Title(1), "typed before view mode");
  EXPECT_EQ(Read(1).EditLock, kFalse);
  EXPECT_FALSE(library.EditMode);
  EXPECT_TRUE(view.lending);
}

TEST_F(MainCommandsTest, ShutdownSavesAndReleasesLockOnlyInEditMode) {
  MakeLibrary(1);
  view.fields.title = "stored at close";
  settings.PopupHelp = false;
  ASSERT_TRUE(commands.Shutdown(dir.path().string()));
  EXPECT_EQ(Title(1), "stored at close");
  EXPECT_EQ(Read(1).EditLock, kFalse);
  Settings loaded;
  // Read into a fresh Settings object, so the value can only have come from the saved file.
  ASSERT_TRUE(LoadSettings(loaded, dir.path()));
  EXPECT_FALSE(loaded.PopupHelp);

  // In view mode the lock another station holds stays as it is.
  ItemRecord first = Read(1);
  // Sets the lock directly in the file, as another station would. EnterViewMode leaves it alone,
  // unlike ViewModeCommand, which releases it.
  first.EditLock = kTrue;
  ASSERT_TRUE(library.WriteHeaderRecord(first));
  commands.EnterViewMode();
  ASSERT_TRUE(commands.Shutdown(dir.path().string()));
  EXPECT_EQ(Read(1).EditLock, kTrue);
}

TEST_F(MainCommandsTest, SortChecksLimitAndSpaceThenStore) {
  MakeLibrary(2);
  FakeDrives drives;
  view.fields.title = "stored before sorting";
  // Sorting needs the file's length plus 1000 bytes: 999 extra is refused and 1000 is enough.
  drives.free = library.FileLength() + 999;
  prompts.expect_message("Not enough FREE drive space for sorting...");
  EXPECT_FALSE(commands.SortChecks(drives));
  // The room that counts is beside the library, where the sorted copy goes.
  EXPECT_EQ(drives.asked, std::vector<std::string>{dir.path().string()});
  // A refused sort stores nothing; the typing is written only once the checks pass.
  EXPECT_EQ(Title(1), "Item 1");
  drives.free = library.FileLength() + 1000;
  EXPECT_TRUE(commands.SortChecks(drives));
  EXPECT_EQ(Title(1), "stored before sorting");
  ItemRecord first = Read(1);
  first.RecordCount = kSortLimit + 1;
  ASSERT_TRUE(library.WriteHeaderRecord(first));
  // The count is believed only as far as the file holds slots.
  ASSERT_EQ(::truncate(dir.file("lib.ZOR").c_str(), int64_t(kSortLimit) * 1500 + 1), 0);
  // The file has grown, so the free space is set anew. Otherwise the space check could refuse
  // before the record limit is reached.
  drives.free = library.FileLength() + 1000;
  prompts.expect_message("Sort limited to 32,000 records...");
  EXPECT_FALSE(commands.SortChecks(drives));
}

TEST_F(MainCommandsTest, BackupGoesOnWithoutFloppyDrive) {
  MakeLibrary(1);
  FakeDrives drives;
  drives.floppies = 0;
  view.fields.title = "stored before backup";
  prompts.expect_message("NO Floppy Drive detected");
  // A missing drive is reported with the Stop icon, yet the checks still succeed and the screen is
  // still stored.
  EXPECT_TRUE(commands.BackupChecks(drives));
  EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
  EXPECT_EQ(Title(1), "stored before backup");
  drives.floppies = 1;
  EXPECT_TRUE(commands.BackupChecks(drives));
}

TEST_F(MainCommandsTest, CriterionNavigationDoesNotWrap) {
  MakeLibrary(4);
  SearchCriteria c;
  c.search_by = SearchBy::Title;
  c.lock_type = LockType::TextAnywhere;
  // The text is matched without regard to case, so "item 3" finds "Item 3" and Next skips record
  // 2.
  c.lock_on = "item 3";
  commands.Next(c);
  EXPECT_EQ(library.CurrentRecord, 3);
  prompts.expect_message("NO records meet the search criteria in that direction...  Try the PREVIOUS button...");
  // Wrapping would come round to record 3 again without a word, so it is the expected message that
  // proves the search stopped at the end.
  commands.Next(c);
  EXPECT_EQ(library.CurrentRecord, 3);
  EXPECT_EQ(prompts.messages().back().icon, Icon::Stop);
  prompts.expect_message("NO records meet the search criteria in that direction...  Try the NEXT button...");
  commands.Previous(c);
  EXPECT_EQ(library.CurrentRecord, 3);
  EXPECT_EQ(view.index_text, "Record  3 of  4");
}

}  // namespace
}  // namespace vantrel
