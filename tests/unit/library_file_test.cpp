// SPDX-License-Identifier: GPL-3.0-or-later
// The item record and library file against their byte layout, with fixtures
// written by an independent byte builder.
#include "storage/library_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/permission_bits.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::TempDir;
using testing::WriteBytes;

// Slots start 1500 bytes apart but a record fills only the first 1357, so n = 2 covers bytes 1500
// to 2856. A file too short for the whole record gives an empty string, which fails the caller's
// comparison, where substr past the end would throw.
std::string Slot(const std::string& file, int n) {
  size_t off = static_cast<size_t>(n - 1) * 1500;
  if (file.size() < off + ItemRecord::kSize) return {};
  return file.substr(off, ItemRecord::kSize);
}

// Encode gets a bare pointer and no length, so the string must already have its full size before
// the call.
std::string EncodeToString(const ItemRecord& r) {
  std::string s(ItemRecord::kSize, '\0');
  r.Encode(reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

// The multi-byte integers have bytes that differ from each other, so a swapped byte order or a
// field written at a neighbour's offset shows up in the comparison.
ItemRecord EveryFieldSet() {
  ItemRecord r;
  r.RecordCount = 0x01020304;
  r.Title.set(std::string(60, 'T'));  // cut to 50
  r.Artist.set("Caf\xE9 Quartet");
  r.Rated.set("PG-13");
  r.Personal_Rating = -2;
  // 999 letters and the "!" fill the 1000 bytes exactly; the mark in the last place shows that the
  // end of the field is kept.
  r.Notes.set(std::string(999, 'n') + "!");
  r.Media_Type.set("CD");
  r.On_Loan_To.set("Ann Lee");
  r.Loaned_On.set("10-25-1995");
  r.Last_Loaned_To.set("Bob");
  r.Catalog_Number.set("CAT-00042");
  r.Value = 1234.5;
  r.Qty_in_Set = 0x0203;
  r.Dated.set("1994");
  r.Location.set("Shelf 3");
  r.FormatVersion.set("5.2");
  r.EditLock = kTrue;
  r.Times_Borrowed = 70000;
  r.Date_Last_Borrowed.set("01-02-1995");
  r.Category.set("GENERAL - Jazz");
  return r;
}

TEST(ItemRecordLayout, WriteRecordPutsEveryFieldAtItsOffset) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  WriteBytes(path, LibraryBytes({RecordBytes::Blank().record_count(1)}));
  Library lib;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  // EditMode is still false here: WriteRecord does not depend on it. Slot 2 is allowed because it
  // directly follows the only slot in the file.
  ASSERT_TRUE(lib.WriteRecord(2, EveryFieldSet()));
  std::string file = ReadBytes(path);
  // The last slot ends with its record, without filler, so two slots make 2857 bytes and not 3000.
  ASSERT_EQ(file.size(), 1500u + 1357u);
  std::string rec = Slot(file, 2);

  auto at = [&](size_t off, size_t n) { return rec.substr(off, n); };
  EXPECT_EQ(at(0, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(at(4, 50), std::string(50, 'T'));
  EXPECT_EQ(at(54, 100), "Caf\xE9 Quartet" + std::string(88, ' '));
  EXPECT_EQ(at(154, 5), "PG-13");
  // -2 is 0xFFFE in 16 bits, stored low byte first.
  EXPECT_EQ(at(159, 2), "\xFE\xFF");
  EXPECT_EQ(at(161, 1000), std::string(999, 'n') + "!");
  EXPECT_EQ(at(1161, 20), "CD" + std::string(18, ' '));
  EXPECT_EQ(at(1181, 30), "Ann Lee" + std::string(23, ' '));
  EXPECT_EQ(at(1211, 10), "10-25-1995");
  EXPECT_EQ(at(1221, 30), "Bob" + std::string(27, ' '));
  EXPECT_EQ(at(1251, 15), "CAT-00042      ");
  // 1234.5 is the double 0x40934A0000000000, low byte first. The explicit length is needed because
  // the literal starts with NUL bytes and would otherwise give an empty string.
  EXPECT_EQ(at(1266, 8), std::string("\0\0\0\0\0\x4A\x93\x40", 8));
  EXPECT_EQ(at(1274, 2), "\x03\x02");
  EXPECT_EQ(at(1276, 10), "1994      ");
  EXPECT_EQ(at(1286, 20), "Shelf 3" + std::string(13, ' '));
  EXPECT_EQ(at(1306, 5), "5.2  ");
  EXPECT_EQ(at(1311, 2), "\xFF\xFF");
  // 70000 is 0x00011170, too large for 16 bits, so this also proves the field is four bytes wide.
  // The length argument keeps the closing NUL.
  EXPECT_EQ(at(1313, 4), std::string("\x70\x11\x01\x00", 4));
  EXPECT_EQ(at(1317, 10), "01-02-1995");
  EXPECT_EQ(at(1327, 30), "GENERAL - Jazz" + std::string(16, ' '));
  // The filler of slot 1 came into existence with the write and reads as zeros.
  EXPECT_EQ(file.substr(1357, 143), std::string(143, '\0'));
}

TEST(ItemRecordLayout, ReadsEveryFieldOfAHandBuiltRecord) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  RecordBytes second = RecordBytes::Blank()
                           .title("Kind of Blue")
                           .artist("Miles Davis")
                           .rated("NR")
                           .personal_rating(9)
                           .notes("So What; Freddie Freeloader")
                           .media_type("CD")
                           .on_loan_to("Carol")
                           .loaned_on("03-04-1995")
                           .last_loaned_to("Dave")
                           .catalog_number("CAT-00007")
                           .value(-12.25)
                           .qty_in_set(2)
                           .dated("1959")
                           .location("Box \xC4")
                           .format_version("4.0")
                           .edit_lock(true)
                           .times_borrowed(-5)
                           .date_last_borrowed("01-01-1990")
                           .category("Music");
  WriteBytes(path, LibraryBytes({RecordBytes::Blank().record_count(2), second}));
  Library lib;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  ItemRecord r;
  ASSERT_EQ(lib.ReadRecord(2, r), ReadResult::Ok);
  // The builder set the count in slot 1 only; the record in slot 2 carries 0 of its own.
  EXPECT_EQ(r.RecordCount, 0);
  EXPECT_EQ(r.Title.trimmed_right(), "Kind of Blue");
  // stored() gives the field at full width with its padding, 12 characters and 38 spaces, while
  // trimmed_right() drops the padding.
  EXPECT_EQ(r.Title.stored(), "Kind of Blue" + std::string(38, ' '));
  EXPECT_EQ(r.Artist.trimmed_right(), "Miles Davis");
  EXPECT_EQ(r.Rated.trimmed_right(), "NR");
  EXPECT_EQ(r.Personal_Rating, 9);
  EXPECT_EQ(r.Notes.trimmed_right(), "So What; Freddie Freeloader");
  EXPECT_EQ(r.Media_Type.trimmed_right(), "CD");
  EXPECT_EQ(r.On_Loan_To.trimmed_right(), "Carol");
  EXPECT_TRUE(r.OnLoan());
  EXPECT_EQ(r.Loaned_On.trimmed_right(), "03-04-1995");
  EXPECT_EQ(r.Last_Loaned_To.trimmed_right(), "Dave");
  EXPECT_EQ(r.Catalog_Number.trimmed_right(), "CAT-00007");
  // -12.25 has an exact binary form, so plain equality holds.
  EXPECT_EQ(r.Value, -12.25);
  EXPECT_EQ(r.Qty_in_Set, 2);
  EXPECT_EQ(r.Dated.trimmed_right(), "1959");
  EXPECT_EQ(r.Location.trimmed_right(), "Box \xC4");
  EXPECT_EQ(r.FormatVersion.trimmed_right(), "4.0");
  EXPECT_EQ(r.EditLock, kTrue);
  EXPECT_EQ(r.Times_Borrowed, -5);
  EXPECT_EQ(r.Date_Last_Borrowed.trimmed_right(), "01-01-1990");
  EXPECT_EQ(r.Category.trimmed_right(), "Music");
  // What was read writes back byte for byte.
  EXPECT_EQ(EncodeToString(r), second.bytes());
}

TEST(ItemRecordLayout, BlankRecordBytes) {
  EXPECT_EQ(EncodeToString(ItemRecord::Blank()), RecordBytes::Blank().bytes());
  Library lib;
  EXPECT_EQ(lib.blank_record(), ItemRecord::Blank());
  // Zero is not Blank: it is all NUL bytes, and it is what ReadRecord leaves in its output at the
  // end of the file.
  EXPECT_EQ(EncodeToString(ItemRecord::Zero()), std::string(ItemRecord::kSize, '\0'));
}

TEST(ItemRecordLayout, AnyBytesDecodeAndEncodeUnchanged) {
  // Garbage numbers (NaN payloads, extreme integers) and NUL bytes in texts are
  // carried through untouched.
  std::mt19937 rng(1357);
  std::string bytes(ItemRecord::kSize, '\0');
  // The fixed seed gives the same 50 records in every run, so a failure can be repeated.
  for (int round = 0; round < 50; ++round) {
    // The cast keeps the low 8 bits of each number drawn, so every byte value can turn up in every
    // field.
    for (char& c : bytes) c = static_cast<char>(rng());
    ItemRecord r = ItemRecord::Decode(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(EncodeToString(r), bytes);
  }
  // With every bit set the integers read as -1 and the double is a NaN. A NaN never equals itself,
  // so the value is checked with isnan and the round trip is compared as bytes.
  std::string ones(ItemRecord::kSize, '\xFF');
  ItemRecord r = ItemRecord::Decode(reinterpret_cast<const uint8_t*>(ones.data()));
  EXPECT_EQ(r.RecordCount, -1);
  EXPECT_EQ(r.Personal_Rating, -1);
  EXPECT_TRUE(std::isnan(r.Value));
  EXPECT_EQ(EncodeToString(r), ones);

  // Offset 4 is the start of Title, right behind the four-byte count. The length of 5 keeps the
  // two NULs inside the text.
  RecordBytes nul = RecordBytes::Blank().raw(4, std::string("Ab\0\0c", 5));
  r = ItemRecord::Decode(reinterpret_cast<const uint8_t*>(nul.bytes().data()));
  EXPECT_EQ(r.Title.trimmed_right(), std::string("Ab\0\0c", 5));
}

TEST(LibraryFile, SlotOffsetsAndFileLength) {
  EXPECT_EQ(SlotOffset(1), 0);
  EXPECT_EQ(SlotOffset(2), 1500);
  EXPECT_EQ(SlotOffset(32000), 31999LL * 1500);
  // The offset is about 3.2 trillion, so the product has to be formed in 64 bits; the LL does the
  // same for the expected value.
  EXPECT_EQ(SlotOffset(std::numeric_limits<int32_t>::max()), 2147483646LL * 1500);

  TempDir dir;
  std::string path = dir.file("a.ZOR");
  Library lib;
  ASSERT_TRUE(lib.CreateLibraryFile(path));
  ItemRecord r = ItemRecord::Blank();
  for (int n = 2; n <= 3; ++n) {
    r.Title.set("R" + std::to_string(n));
    ASSERT_TRUE(lib.WriteRecord(n, r));
    // Each new slot adds 1500 bytes: 2857 after slot 2, 4357 after slot 3. The length stops at the
    // end of the last record.
    EXPECT_EQ(lib.FileLength(), (n - 1) * 1500 + 1357);
  }
  // Only the slot after the last may be written: a count gone wrong must not
  // make the file grow by gigabytes. The filler behind a record reads as zeros.
  r.Title.set("R5");
  // The file holds three slots, so 4 is the only new one allowed; 5 would leave a gap.
  Status far = lib.WriteRecord(5, r);
  EXPECT_FALSE(far);
  EXPECT_NE(far.message().find("beyond the end"), std::string::npos) << far.message();
  EXPECT_EQ(lib.FileLength(), 2 * 1500 + 1357);
  r.Title.set("R4");
  ASSERT_TRUE(lib.WriteRecord(4, r));
  std::string file = ReadBytes(path);
  ASSERT_EQ(file.size(), 3u * 1500 + 1357);
  EXPECT_EQ(file.substr(2 * 1500 + 1357, 143), std::string(143, '\0'));
  ItemRecord got;
  ASSERT_EQ(lib.ReadRecord(3, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed_right(), "R3");
  ASSERT_EQ(lib.ReadRecord(4, got), ReadResult::Ok);
  EXPECT_EQ(got.Title.trimmed_right(), "R4");
  EXPECT_EQ(lib.ReadRecord(5, got), ReadResult::EndOfFile);
  // Slots count from 1; 0 is answered like a slot past the end and not with a separate result.
  EXPECT_EQ(lib.ReadRecord(0, got), ReadResult::EndOfFile);
}

TEST(LibraryFile, OpeningAMissingFileCreatesItEmptyAndWritesNothing) {
  TempDir dir;
  std::string path = dir.file("NEW.ZOR");
  Library lib;
  EXPECT_FALSE(lib.EditMode);
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(lib.LibraryPath(), path);
  // The count is 1 even though the file has no bytes, so a count of 1 does not prove that slot 1
  // can be read.
  EXPECT_EQ(lib.record_count(), 1);
  EXPECT_EQ(lib.CurrentRecord, 1);
  // Starting from Blank shows that the failed read overwrites the output with Zero instead of
  // leaving it alone.
  ItemRecord r = ItemRecord::Blank();
  EXPECT_EQ(lib.ReadRecord(1, r), ReadResult::EndOfFile);
  EXPECT_EQ(r, ItemRecord::Zero());
  // In view mode SaveHeader reports success without writing, so its result does not tell whether
  // the file changed.
  ASSERT_TRUE(lib.SaveHeader());
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST(LibraryFile, OpenFailuresLeaveNoLibraryHalfOpen) {
  TempDir dir;
  Library lib;
  Status s = lib.OpenLibraryFile(dir.path().string());
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("folder"), std::string::npos) << s.message();
  // The parent folders do not exist, so the file cannot be created either. The same Library is
  // used again after the first failure.
  s = lib.OpenLibraryFile(dir.file("no/such/dir/A.ZOR"));
  EXPECT_FALSE(s);
  EXPECT_FALSE(s.message().empty());
}

// The count stored in slot 1 and the length of the file go in; the count the opened library must
// report comes out.
struct RecoveryCase {
  int32_t stored_count;
  size_t file_length;
  int32_t expected;
};

// A stored count below 1 is replaced by length / 1500 + 1, and the result is then capped at the
// slots present, a partly filled one included. For 6100 bytes that is 4 + 1 = 5; for 4500 it is 3
// + 1 = 4, capped to 3.
TEST(LibraryFile, RecordCountRecoveryRule) {
  const RecoveryCase cases[] = {
      {0, 1357, 1},
      {0, 4 * 1500 + 1357, 5},
      {-3, 4 * 1500 + 1357, 5},
      {std::numeric_limits<int32_t>::min(), 4 * 1500 + 1357, 5},
      {0, 4 * 1500 + 100, 5},   // last slot cut short still counts by the rule
      {0, 3 * 1500, 3},         // the rule gives 4, but only 3 slots are there
      {3, 4 * 1500 + 1357, 3},  // a count of 1 or more is taken as stored...
      {1000, 1357, 1},          // ...up to the slots the file holds
      {std::numeric_limits<int32_t>::max(), 2 * 1500 + 1357, 3},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.stored_count << ", length " << c.file_length);
    TempDir dir;
    std::string path = dir.file("a.ZOR");
    std::string bytes = RecordBytes::Blank().record_count(c.stored_count).title("First");
    // The shortest case is 1357 bytes, so this never cuts the first record. The added bytes are
    // 'x' and not zeros, so a header write that runs past its record is noticed.
    bytes.resize(c.file_length, 'x');
    WriteBytes(path, bytes);

    Library view;  // view mode: the count is recomputed in memory only
    // The view library has to go first: opening for edit repairs the stored count, and the bad
    // value would be gone.
    ASSERT_TRUE(view.OpenLibraryFile(path));
    EXPECT_EQ(view.record_count(), c.expected);
    EXPECT_EQ(view.CurrentRecord, 1);
    EXPECT_EQ(ReadBytes(path), bytes);

    Library edit;  // edit mode: SaveHeader writes the recomputed count
    edit.EditMode = true;
    ASSERT_TRUE(edit.OpenLibraryFile(path));
    EXPECT_EQ(edit.record_count(), c.expected);
    std::string after = ReadBytes(path);
    // A stored count of 1 or more is not rewritten, even when it was capped: with 1000 stored and
    // one slot present, memory says 1 and the file still says 1000.
    if (c.stored_count >= 1) {
      EXPECT_EQ(after, bytes);
    } else {
      // The repair is a full header save, so it also sets the edit lock; the title and the format
      // version stay.
      RecordBytes expected = RecordBytes::Blank().record_count(c.expected).title("First").edit_lock(true);
      EXPECT_EQ(after.substr(0, 1357), expected.bytes());
      EXPECT_EQ(after.substr(1357), bytes.substr(1357));
    }
  }
}

TEST(LibraryFile, SaveHeaderOnlyInEditModeAndKeepsItemFields) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  RecordBytes first = RecordBytes::Blank()
                          .record_count(2)
                          .title("Keep me")
                          .notes("notes stay")
                          .value(9.75)
                          .format_version("4.1")
                          .times_borrowed(3);
  std::string bytes = LibraryBytes({first, RecordBytes::Blank().title("Two")});
  WriteBytes(path, bytes);
  Library lib;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  // 7 is more than the two slots present, so it can only reach the file through SaveHeader.
  lib.set_record_count(7);
  ASSERT_TRUE(lib.SaveHeader());
  EXPECT_EQ(ReadBytes(path), bytes);

  // EditMode is looked at when SaveHeader runs, so switching it on after the open is enough.
  lib.EditMode = true;
  ASSERT_TRUE(lib.SaveHeader());
  std::string after = ReadBytes(path);
  RecordBytes expected = first;
  // A library the format update has not converted keeps its old version, or the
  // update would never run on it.
  expected.record_count(7).edit_lock(true);
  EXPECT_EQ(Slot(after, 1), expected.bytes());
  EXPECT_EQ(after.substr(1357), bytes.substr(1357));

  RecordBytes current = first;
  current.format_version("5.2");
  bytes = LibraryBytes({current, RecordBytes::Blank().title("Two")});
  WriteBytes(path, bytes);
  Library updated;
  updated.EditMode = true;
  ASSERT_TRUE(updated.OpenLibraryFile(path));
  // The count already is 2 and the version 5.2, so the edit lock is the one difference left to
  // expect.
  updated.set_record_count(2);
  ASSERT_TRUE(updated.SaveHeader());
  EXPECT_EQ(Slot(ReadBytes(path), 1), current.edit_lock(true).bytes());
}

TEST(LibraryFile, AppendBlankRecord) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  WriteBytes(path, LibraryBytes({RecordBytes::Blank().record_count(1).title("One")}));
  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  ASSERT_TRUE(lib.AppendBlankRecord());
  ASSERT_TRUE(lib.AppendBlankRecord());
  EXPECT_EQ(lib.record_count(), 3);
  EXPECT_EQ(lib.CurrentRecord, 3);
  std::string file = ReadBytes(path);
  ASSERT_EQ(file.size(), 2u * 1500 + 1357);
  // Appending also saves the header: slot 1 gets the new count and the lock while its title stays.
  EXPECT_EQ(Slot(file, 1), RecordBytes::Blank().record_count(3).title("One").edit_lock(true).bytes());
  // The new slots are plain blank records; count and lock belong to slot 1 alone.
  EXPECT_EQ(Slot(file, 2), RecordBytes::Blank().bytes());
  EXPECT_EQ(Slot(file, 3), RecordBytes::Blank().bytes());
}

TEST(LibraryFile, CreateLibraryFile) {
  TempDir dir;
  std::string path = dir.file("NEW.ZOR");
  for (bool edit : {false, true}) {
    // Without this the second round would find the first round's library and be refused. Removing
    // a file that is not there is no error, so the first round passes too.
    std::filesystem::remove(path);
    Library lib;
    lib.EditMode = edit;
    // A position left over from an earlier library must go back to 1.
    lib.CurrentRecord = 4;
    ASSERT_TRUE(lib.CreateLibraryFile(path));
    EXPECT_EQ(lib.record_count(), 1);
    EXPECT_EQ(lib.CurrentRecord, 1);
    EXPECT_EQ(lib.LibraryPath(), path);
    // The bytes are the same in both modes: creating writes the first record even in view mode,
    // and does not set the lock even in edit mode.
    EXPECT_EQ(ReadBytes(path), RecordBytes::Blank().record_count(1).bytes());
  }
  // A leftover of up to 2 bytes is replaced.
  WriteBytes(path, "ab");
  Library lib;
  ASSERT_TRUE(lib.CreateLibraryFile(path));
  EXPECT_EQ(ReadBytes(path), RecordBytes::Blank().record_count(1).bytes());
}

TEST(LibraryFile, CreateLibraryFileRefusesAFileThatHoldsData) {
  TempDir dir;
  std::string path = dir.file("OLD.ZOR");
  std::string bytes =
      LibraryBytes({RecordBytes::Blank().record_count(2).title("Mine"), RecordBytes::Blank().title("Also mine")});
  WriteBytes(path, bytes);
  Library lib;
  // Edit mode is on, so the refusal comes from the data in the file and not from the mode.
  lib.EditMode = true;
  Status s = lib.CreateLibraryFile(path);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("already exists"), std::string::npos) << s.message();
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(LibraryFile, EditLockChangesOnlyItsTwoBytes) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  // The stored count of 5 does not match the single slot, and opening caps it to 1 in memory. The
  // lock must therefore be written on its own: saving the whole header would put the capped count
  // on disk.
  RecordBytes first = RecordBytes::Blank().record_count(5).title("T").format_version("4.0");
  WriteBytes(path, first.bytes());
  Library lib;  // view mode: the lock is set all the same
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  ASSERT_TRUE(lib.TakeEditLock());
  RecordBytes locked = first;
  locked.edit_lock(true);
  EXPECT_EQ(ReadBytes(path), locked.bytes());
  ASSERT_TRUE(lib.ReleaseEditLock());
  EXPECT_EQ(ReadBytes(path), first.bytes());
}

TEST(LibraryFile, SlotsCutShortKeepWhatSurvives) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  // The last slot ends 700 bytes in: its title survives, the notes are cut
  // (the rest reads as the blank record's), and the count is the slots present.
  RecordBytes two = RecordBytes::Blank().title("B").artist("Artist of B").notes(std::string(900, 'n'));
  std::string bytes = LibraryBytes({RecordBytes::Blank().record_count(1000).title("A"), two});
  // The notes start at byte 161 of the record, so a cut at 700 leaves 700 - 161 = 539 of the 900
  // letters. Everything from the media type at 1161 on is gone.
  bytes.resize(1500 + 700);
  WriteBytes(path, bytes);
  Library lib;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  EXPECT_EQ(lib.record_count(), 2);
  // The warning names the file and the count it claimed, since record_count() now shows only the
  // corrected 2.
  EXPECT_NE(lib.open_warning().find(path), std::string::npos) << lib.open_warning();
  EXPECT_NE(lib.open_warning().find("1000"), std::string::npos) << lib.open_warning();
  ItemRecord r;
  ASSERT_EQ(lib.ReadRecord(2, r), ReadResult::Ok);
  EXPECT_EQ(r.Title.trimmed_right(), "B");
  EXPECT_EQ(r.Artist.trimmed_right(), "Artist of B");
  EXPECT_EQ(r.Notes.trimmed_right(), std::string(700 - 161, 'n'));
  EXPECT_EQ(r.Media_Type, ItemRecord::Blank().Media_Type);
  EXPECT_EQ(r.Personal_Rating, ItemRecord::Blank().Personal_Rating);
  EXPECT_EQ(lib.ReadRecord(3, r), ReadResult::EndOfFile);
  EXPECT_EQ(r, ItemRecord::Zero());

  // Storing it writes the surviving bytes back, never blanks over them.
  lib.EditMode = true;
  // The read of slot 3 above left r as Zero, so slot 2 has to be read again before it is stored.
  ASSERT_TRUE(lib.ReadRecord(2, r) == ReadResult::Ok);
  ASSERT_TRUE(lib.WriteRecord(2, r));
  EXPECT_EQ(ReadBytes(path).substr(1500, 700), bytes.substr(1500, 700));

  // A file shorter than one record opens (start-up refuses it as a library);
  // view mode writes nothing to it.
  std::string garbage(500, '\x07');
  WriteBytes(path, garbage);
  Library short_file;
  ASSERT_TRUE(short_file.OpenLibraryFile(path));
  // The four count bytes read as 0x07070707, far more than the file holds, and are capped to the
  // one partial slot.
  EXPECT_EQ(short_file.record_count(), 1);
  ASSERT_EQ(short_file.ReadRecord(1, r), ReadResult::Ok);
  EXPECT_EQ(r.Title.stored(), std::string(50, '\x07'));
  EXPECT_EQ(ReadBytes(path), garbage);
}

TEST(LibraryFile, WritingSlotOneKeepsTheHeaderFields) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  RecordBytes first = RecordBytes::Blank().record_count(2).title("One").edit_lock(true);
  WriteBytes(path, LibraryBytes({first, RecordBytes::Blank().title("Two")}));
  Library lib;
  lib.EditMode = true;
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  // An item written into slot 1 (a paste, a shifted record) brings header
  // fields of its own; the library's stay.
  ItemRecord item = ItemRecord::Blank();
  item.Title.set("Pasted");
  item.RecordCount = 0;
  item.EditLock = kFalse;
  // Count, lock and version all differ from those in the file, so any of them that slipped through
  // would show.
  item.FormatVersion.set("3.0");
  ASSERT_TRUE(lib.WriteRecord(1, item));
  // The setters change the builder they are called on, so the title is set on a copy and first
  // stays as written.
  EXPECT_EQ(Slot(ReadBytes(path), 1), RecordBytes(first).title("Pasted").bytes());
  // Only the header writer sets them.
  ASSERT_TRUE(lib.WriteHeaderRecord(item));
  ItemRecord got;
  ASSERT_EQ(lib.ReadRecord(1, got), ReadResult::Ok);
  EXPECT_EQ(got, item);
}

TEST(LibraryFile, AFileTheUserMayOnlyReadOpensReadOnly) {
  TempDir dir;
  std::string path = dir.file("a.ZOR");
  std::string bytes = LibraryBytes({RecordBytes::Blank().record_count(1).title("Mine")});
  WriteBytes(path, bytes);
  // The mode is changed only after the fixture is written, since the file could not be filled
  // afterwards.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root may write to a 0444 file, so with the default opener the outcome would depend on who runs
  // the test.
  Library lib(testing::OrdinaryUserOpener());
  ASSERT_TRUE(lib.OpenLibraryFile(path));
  EXPECT_FALSE(lib.writable());
  ItemRecord r;
  ASSERT_EQ(lib.ReadRecord(1, r), ReadResult::Ok);
  EXPECT_EQ(r.Title.trimmed_right(), "Mine");
  // Slot 1 exists, so the refusal is due to the read-only file and not to the rule about slots
  // beyond the end.
  Status s = lib.WriteRecord(1, r);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("read-only"), std::string::npos) << s.message();
  EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace
}  // namespace vantrel
