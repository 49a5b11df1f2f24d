// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT from the older programs' music and video files: the byte layouts,
// the mapping into the item record, and the reading of whole and cut files.
#include "exchange/program_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/import_common.h"
#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/edited_library.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

// A source record of `size` blanks with texts put at 1-based byte positions,
// written here from the layout rather than by the code under test.
std::string SourceRecord(size_t size, std::vector<std::pair<size_t, std::string>> texts) {
  // Starts out all blanks, so a test spells out just the fields it cares about and the others read
  // as left empty.
  std::string r(size, ' ');
  // Positions count from 1 as in the layout, strings from 0: {51, "John"} overwrites indexes 50 to
  // 53. Replacing as many bytes as the text has keeps the record at its size, provided the text
  // ends within it. Position 0 would wrap round and throw. Where texts overlap, the later one in
  // the list wins.
  for (const auto& [first, text] : texts) r.replace(first - 1, text.size(), text);
  return r;
}

std::string Music(std::vector<std::pair<size_t, std::string>> texts) { return SourceRecord(450, std::move(texts)); }
std::string Video(std::vector<std::pair<size_t, std::string>> texts) { return SourceRecord(340, std::move(texts)); }

// Conversion writes into an item it is handed, so the base must be made first: it brings the
// values that do not come from the source bytes, such as the media type of a video.
ItemRecord Convert(ProgramFile kind, const std::string& source) {
  ItemRecord item = ProgramImportBase(kind, ItemRecord::Blank());
  ConvertProgramRecord(kind, source, item);
  return item;
}

const std::string kCrLf = "\r\n";

TEST(ProgramImportLayout, MusicRecordMapsEveryFieldByItsBytes) {
  // Bytes the layout does not read hold X, so a position off by one shows.
  std::string src = Music({{1, "Abbey Road"},
                           {51, "John"},
                           {101, "Smith"},
                           {161, "The Album"},
                           {241, "09-26-1969"},
                           {251, "Compact Disc"},
                           {273, "PCS 7088"},
                           {303, "Remastered"},
                           {377, "rock; sixties"}});
  // Both ends of a range are counted, hence the + 1: {151, 160} puts 10 bytes at index 150. A last
  // name read one byte too far, up to 151, would then end in an X that trimming cannot hide.
  for (auto [first, last] :
       {std::pair<size_t, size_t>{151, 160}, {211, 240}, {271, 272}, {288, 302}, {334, 376}, {408, 450}})
    src.replace(first - 1, last - first + 1, std::string(last - first + 1, 'X'));
  const ItemRecord item = Convert(ProgramFile::Music, src);
  EXPECT_EQ(item.Title.trimmed_right(), "Abbey Road");
  // The source keeps the first name at 51 and the last name at 101; the item holds them the other
  // way round, joined by a comma and a blank.
  EXPECT_EQ(item.Artist.trimmed_right(), "Smith, John");
  EXPECT_EQ(item.Dated.trimmed_right(), "09-26-1969");
  EXPECT_EQ(item.Media_Type.trimmed_right(), "Compact Disc");
  EXPECT_EQ(item.Catalog_Number.trimmed_right(), "PCS 7088");
  EXPECT_EQ(item.Notes.trimmed_right(), "Album Title: The Album" + kCrLf + kCrLf + "Comments: Remastered" + kCrLf +
                                            kCrLf + "Key Phrases: rock; sixties");
  // The rest is the blank record's.
  ItemRecord expected = ItemRecord::Blank();
  // Only the six mapped fields are taken over from the converted item; their values were checked
  // above. Comparing the whole records then shows a change to any other field, including one added
  // to the record later.
  expected.Title = item.Title;
  expected.Artist = item.Artist;
  expected.Dated = item.Dated;
  expected.Media_Type = item.Media_Type;
  expected.Catalog_Number = item.Catalog_Number;
  expected.Notes = item.Notes;
  EXPECT_EQ(item, expected);
}

TEST(ProgramImportLayout, TextsAreCleanedAndCut) {
  const std::string fifty_a(50, 'a'), fifty_b(50, 'b');
  // An artist of "," is what two blank name parts leave: they are joined as ", " and the trim
  // takes the blank. In the cut case 50 letters, the comma, the blank and 48 more letters make up
  // the 100. Sources with NUL bytes give their length explicitly, since a plain literal would end
  // at the first NUL.
  struct Case {
    const char* what;
    std::string source;
    std::string title;
    std::string artist;  // trimmed right
  } cases[] = {
      {"name parts blank: a comma and a blank", Music({{1, "T"}}), "T", ","},
      {"name parts of 50 each: cut to the field's 100", Music({{51, fifty_b}, {101, fifty_a}}), "",
       fifty_a + ", " + fifty_b.substr(0, 48)},
      {"NUL padding trimmed like blanks",
       Music({{1, std::string("Help!\0\0\0\0", 9)}, {101, std::string("Lennon\0", 7)}}), "Help!", "Lennon,"},
      {"control bytes inside a line become blanks",
       Music({{1, "One\tTwo\rThree\nFour\x7f"
                  "Five"}}),
       "One Two Three Four Five", ","},
      {"leading blanks are kept", Music({{1, "  Indented"}}), "  Indented", ","},
      {"Windows-1252 letters pass unchanged", Music({{1, "Caf\xe9 \x80"}}), "Caf\xe9 \x80", ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ItemRecord item = Convert(ProgramFile::Music, c.source);
    EXPECT_EQ(item.Title.trimmed_right(), c.title);
    EXPECT_EQ(item.Artist.trimmed_right(), c.artist);
  }
  // NUL bytes all through the notes' parts leave only the captions.
  const ItemRecord zeros = Convert(ProgramFile::Music, std::string(450, '\0'));
  // The captions inside the text keep the blank after their colon, because a line break follows
  // it. Only the last caption loses it to the trim.
  EXPECT_EQ(zeros.Notes.trimmed_right(),
            "Album Title: " + kCrLf + kCrLf + "Comments: " + kCrLf + kCrLf + "Key Phrases:");
  // Looks at the stored bytes, which trimming would hide: after the comma come blanks, not the NUL
  // bytes of the source.
  EXPECT_EQ(zeros.Artist.stored().substr(0, 3), ",  ");
}

TEST(ProgramImportLayout, VideoRecordMapsEveryFieldAndIsAlwaysAVideoTape) {
  // The counter's first byte is the catalog number's last (byte 184).
  std::string src = Video({{1, "Casablanca"},
                           {101, "1942"},
                           {115, "Bogart, Bergman"},
                           {175, "VT-000077"},
                           {184, "1234"},
                           {189, "102"},
                           {193, "Recorded off air"},
                           {267, "classic"}});
  // These are the stretches between the fields. Byte 192 lies alone between the length and the
  // notes, so a length read one byte too long picks up an X.
  for (auto [first, last] : {std::pair<size_t, size_t>{51, 100}, {111, 114}, {165, 174}, {192, 192}})
    src.replace(first - 1, last - first + 1, std::string(last - first + 1, 'X'));
  const ItemRecord item = Convert(ProgramFile::Video, src);
  EXPECT_EQ(item.Title.trimmed_right(), "Casablanca");
  EXPECT_EQ(item.Dated.trimmed_right(), "1942");
  EXPECT_EQ(item.Artist.trimmed_right(), "Bogart, Bergman");
  // Ten bytes from 175 to 184: the nine of "VT-000077" and then the 1 of counter 1234, which
  // starts at 184. The counter below still shows all four digits, so both fields read the shared
  // byte.
  EXPECT_EQ(item.Catalog_Number.trimmed_right(), "VT-0000771");
  EXPECT_EQ(item.Media_Type.trimmed_right(), "Video Tape");
  // Counter and length stand on adjoining lines, with one line break between them; the other parts
  // are set apart by an empty line, which takes two.
  EXPECT_EQ(item.Notes.trimmed_right(), "Counter: 1234" + kCrLf + "Length: 102" + kCrLf + kCrLf +
                                            "Notes: Recorded off air" + kCrLf + kCrLf + "Key Phrases: classic");
  // Nothing put into the source above sets these three, so the values have to come from the base
  // record.
  EXPECT_TRUE(item.On_Loan_To.blank());
  EXPECT_EQ(item.Personal_Rating, 10);
  EXPECT_EQ(item.Qty_in_Set, 1);

  // Counter 1234, length 120, empty notes and key phrases.
  const ItemRecord bare = Convert(ProgramFile::Video, Video({{184, "1234"}, {189, "120"}}));
  EXPECT_EQ(bare.Notes.trimmed_right(),
            "Counter: 1234" + kCrLf + "Length: 120" + kCrLf + kCrLf + "Notes: " + kCrLf + kCrLf + "Key Phrases:");
  // Whatever the file holds where a media type might be.
  const ItemRecord other = Convert(ProgramFile::Video, std::string(340, 'Z'));
  EXPECT_EQ(other.Media_Type.trimmed_right(), "Video Tape");
}

// A blank record may carry a user's own presets. The category is kept, but a borrower is dropped,
// or else every imported item would start out as on loan to that person.
TEST(ProgramImportLayout, BaseRecordHasNoBorrowerWhateverTheBlankHolds) {
  ItemRecord blank = ItemRecord::Blank();
  blank.On_Loan_To.set("Someone");
  blank.Category.set("Kept");
  EXPECT_TRUE(ProgramImportBase(ProgramFile::Music, blank).On_Loan_To.blank());
  EXPECT_EQ(ProgramImportBase(ProgramFile::Music, blank).Category.trimmed_right(), "Kept");
  EXPECT_EQ(ProgramImportBase(ProgramFile::Video, blank).Media_Type.trimmed_right(), "Video Tape");
}

// Reads every record of a file of `bytes`; the titles and the missing bytes of each.
struct ReadBack {
  // Both lists get one entry per record, so the same index in each speaks of the same record.
  std::vector<std::string> titles;
  std::vector<size_t> short_bytes;
  // The count the reader gives right after opening, before any record is read; tests compare it
  // with the number of titles found.
  int32_t expected = 0;
};

// Reads with EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
// The size is the record length of the kind of file, 450 for music and 340 for video.
ReadBack ReadAll(const std::string& path, size_t size) {
  ReadBack out;
  ProgramFileReader reader(path, size);
  EXPECT_TRUE(reader.Open());
  out.expected = reader.expected_records();
  std::string_view record;
  for (;;) {
    // Two answers come back: the status tells whether the read worked, the outcome whether there
    // was another record. The end of the file is therefore a good status with a false outcome.
    Result<bool> r = reader.Next(record);
    EXPECT_TRUE(r.status);
    if (!r.outcome) break;
    // Holds for a cut last record too: it is handed over at full size, and short_bytes() tells how
    // much of it the file lacked.
    EXPECT_EQ(record.size(), size);
    out.titles.push_back(ProgramFileText(record, 1, 50));
    out.short_bytes.push_back(reader.short_bytes());
    if (reader.short_bytes() > 0) {
      // Only blanks beyond what the file holds.
      EXPECT_EQ(record.substr(size - reader.short_bytes()), std::string(reader.short_bytes(), ' '));
    }
  }
  return out;
}

TEST(ProgramFileReader, WholeAndCutFiles) {
  TempDir dir;
  const std::string path = dir.file("MYMUSIC.DAT");
  std::string many;
  // 300 records of 450 bytes make 135,000 bytes. The x in the last byte of each would slip into
  // the next title if a record were taken one byte too early.
  for (int i = 1; i <= 300; ++i) many += Music({{1, "song " + std::to_string(i)}, {450, "x"}});
  // The last number is the record size less the bytes left for the last record: 901 bytes leave 1
  // after two records, so 449 are missing; the 9 bytes of "half a ti" leave 441 missing.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> titles;
    size_t last_short;
  } cases[] = {
      {"900 bytes: exactly two records", Music({{1, "one"}}) + Music({{1, "two"}}), {"one", "two"}, 0},
      {"one byte more: a third, nearly all blanks",
       Music({{1, "one"}}) + Music({{1, "two"}}) + "T",
       {"one", "two", "T"},
       449},
      {"cut inside the title", Music({{1, "one"}}) + "half a ti", {"one", "half a ti"}, 441},
      {"two bytes", "ab", {"ab"}, 448},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    const ReadBack r = ReadAll(path, 450);
    EXPECT_EQ(r.titles, c.titles);
    // A cut record counts as a whole one: 901 bytes are expected to hold 3 records, not 2.
    EXPECT_EQ(r.expected, static_cast<int32_t>(c.titles.size()));
    // Has to stop the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(r.short_bytes.empty());
    EXPECT_EQ(r.short_bytes.back(), c.last_short);
    // Every record but the last must be complete. Writing i + 1 < size() avoids size() - 1, which
    // wraps round to a huge number when the list is empty.
    for (size_t i = 0; i + 1 < r.short_bytes.size(); ++i) EXPECT_EQ(r.short_bytes[i], 0u);
  }
  {
    SCOPED_TRACE("more records than one read takes, cut in the last");
    WriteBytes(path, many + "last");
    const ReadBack r = ReadAll(path, 450);
    // The loop below indexes the first 300 titles, so a shorter list must end the test first. The
    // 301st record is the four bytes of "last", which lacks 446.
    ASSERT_EQ(r.titles.size(), 301u);
    for (int i = 1; i <= 300; ++i) EXPECT_EQ(r.titles[i - 1], "song " + std::to_string(i));
    EXPECT_EQ(r.titles.back(), "last");
    EXPECT_EQ(r.short_bytes.back(), 446u);
  }
}

TEST(ProgramFileReader, MissingFileIsAnErrorNotAnEmptyFile) {
  TempDir dir;
  ProgramFileReader reader(dir.file("VCRBASE.DAT"), 340);
  const Status s = reader.Open();
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("VCRBASE.DAT"), std::string::npos);
}

// The source files of a test lie beside the library.
struct ImportFixture : testing::EditedLibrary {
  using EditedLibrary::EditedLibrary;

  testing::RecordingProgress progress;
  // Gives the scripted prompts a way to fail the running test with their own message; ADD_FAILURE
  // lets the test carry on after it.
  testing::ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
};

std::string MusicFile(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += Music({{1, "song " + std::to_string(i)}, {51, "John"}, {101, "Smith"}, {251, "CD"}});
  return out;
}

TEST(ImportProgramFile, ReplacesTheLibraryWithOneRecordPerSourceRecord) {
  // Five old records against three new ones, so that records left over from the old library would
  // show in the count, the titles and the file size.
  ImportFixture f(5);
  Result<ProgramImportCount> r =
      ImportProgramFile(ProgramFile::Music, f.Source("MYMUSIC.DAT", MusicFile(3)), f.library, f.progress);
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(r.outcome.imported, 3);
  EXPECT_EQ(r.outcome.short_bytes, 0u);
  EXPECT_EQ(f.library.record_count(), 3);
  EXPECT_EQ(f.library.CurrentRecord, 1);
  EXPECT_EQ(f.Titles(), (std::vector<std::string>{"song 1", "song 2", "song 3"}));
  // The file is the new library alone: no stale slots of the five old records.
  EXPECT_EQ(ReadBytes(f.path).size(), 2 * 1500u + ItemRecord::kSize);
  ItemRecord first;
  ASSERT_EQ(f.library.ReadRecord(1, first), ReadResult::Ok);
  // The first record carries the count for the whole library, so it must say 3, the new number,
  // and not the 5 of the old one.
  EXPECT_EQ(first.RecordCount, 3);
  EXPECT_EQ(first.EditLock, kTrue);
  EXPECT_EQ(first.Artist.trimmed_right(), "Smith, John");
  EXPECT_EQ(f.progress.captions, (std::vector<std::string>{"Importing...", "Importing record #  1",
                                                           "Importing record #  2", "Importing record #  3"}));
  EXPECT_EQ(f.progress.percents.back(), 100);
  EXPECT_EQ(f.progress.ends, 1);
  // The folder holds just the library and the source: the temporary file the import works in is
  // gone.
  EXPECT_EQ(f.Files(), (std::set<std::string>{"LIB.ZOR", "MYMUSIC.DAT"}));
}

TEST(ImportProgramFileCommand, ChecksWarningAndMessages) {
  const std::string music = Music({{1, "song"}}), video = Video({{1, "tape"}});
  const std::string music_done = LayoutOf(ProgramFile::Music).completion;
  // The two-byte "xx" is enough to get past the check on the file and reach the warning, while one
  // byte is answered like a missing file. Names are matched by their ending and without regard to
  // case, so OLDMYMUSIC.DAT passes and MYMUSIC.DAT.OLD does not.
  struct Case {
    const char* what;
    ProgramFile kind;
    int library_records;
    std::string chosen;     // "" cancels the dialog
    const char* source;     // bytes written to `chosen`, nullptr for none
    std::string message;    // shown after the dialog, "" for none
    Answer warning_answer;  // Ok: no warning expected
    ProgramImportResult result;
  } cases[] = {
      {"dialog cancelled", ProgramFile::Music, 3, "", nullptr, "", Answer::Ok, ProgramImportResult::Cancelled},
      {"MUSIC.DAT is not MYMUSIC.DAT", ProgramFile::Music, 3, "MUSIC.DAT", "xx", kProgramFileNotAChoiceText, Answer::Ok,
       ProgramImportResult::Refused},
      {"a video name for the music command", ProgramFile::Music, 3, "VCRBASE.DAT", "xx", kProgramFileNotAChoiceText,
       Answer::Ok, ProgramImportResult::Refused},
      {"a music name for the video command", ProgramFile::Video, 3, "SONGBASE.DAT", "xx", kProgramFileNotAChoiceText,
       Answer::Ok, ProgramImportResult::Refused},
      {"missing", ProgramFile::Music, 3, "SONGBASE.DAT", nullptr, kImportFileMissingText, Answer::Ok,
       ProgramImportResult::Refused},
      {"one byte", ProgramFile::Video, 3, "VCRBASE.DAT", "x", kImportFileMissingText, Answer::Ok,
       ProgramImportResult::Refused},
      {"No at the warning", ProgramFile::Music, 3, "MYMUSIC.DAT", "xx", "", Answer::No, ProgramImportResult::Declined},
      {"lower-case name, Yes at the warning", ProgramFile::Music, 3, "mymusic.dat", music.c_str(), music_done,
       Answer::Yes, ProgramImportResult::Imported},
      {"a name that ends in MYMUSIC.DAT", ProgramFile::Music, 1, "OLDMYMUSIC.DAT", music.c_str(), music_done,
       Answer::Ok, ProgramImportResult::Imported},
      {"a name that ends in vcrbase.dat", ProgramFile::Video, 1, "copy of vcrbase.dat", video.c_str(),
       "IMPORT Complete", Answer::Ok, ProgramImportResult::Imported},
      {"MYMUSIC.DAT with more after it", ProgramFile::Music, 3, "MYMUSIC.DAT.OLD", "xx", kProgramFileNotAChoiceText,
       Answer::Ok, ProgramImportResult::Refused},
      {"a library of one record is not warned about", ProgramFile::Video, 1, "MyVideos.Dat", video.c_str(),
       "IMPORT Complete", Answer::Ok, ProgramImportResult::Imported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImportFixture f(c.library_records);
    const std::string chosen = c.chosen.empty() ? "" : f.dir.file(c.chosen);
    // For a case without a source nothing is written, so the dialog returns the name of a file
    // that does not exist.
    if (c.source) WriteBytes(chosen, c.source);
    f.prompts.expect_file_dialog(chosen);
    // Expectations are queued in the order the user meets them: dialog, warning, closing message.
    // Answer::Ok marks a case where no warning may come, either because the command ends before it
    // or because the library has a single record.
    if (c.warning_answer != Answer::Ok) f.prompts.expect_message(kImportOverwriteText, c.warning_answer);
    if (!c.message.empty()) f.prompts.expect_message(c.message);
    EXPECT_EQ(ImportProgramFileCommand(c.kind, f.library, f.prompts, f.progress), c.result);
    f.prompts.verify();
    // Whatever ended the command early, the library file is unchanged byte for byte and the
    // progress display was not started.
    if (c.result != ProgramImportResult::Imported) {
      EXPECT_EQ(ReadBytes(f.path), f.before);
      EXPECT_TRUE(f.progress.captions.empty());
    } else {
      EXPECT_EQ(f.library.record_count(), 1);
    }
    if (!c.message.empty()) {
      EXPECT_EQ(f.prompts.messages().back().icon,
                c.result == ProgramImportResult::Imported ? Icon::Information : Icon::Stop);
    }
    if (!c.source && !chosen.empty()) {
      EXPECT_FALSE(fs::exists(chosen));  // the check creates nothing
    }
  }
  ImportFixture f(2);
  // Cancelling is enough here, as the request is recorded before the answer matters; only its
  // title and filter are looked at.
  f.prompts.expect_file_dialog("");
  (void)ImportProgramFileCommand(ProgramFile::Video, f.library, f.prompts, f.progress);
  ASSERT_FALSE(f.prompts.file_requests().empty());
  EXPECT_EQ(f.prompts.file_requests()[0].title, "import MYVIDEOS.DAT or VCRBASE.DAT");
  EXPECT_EQ(f.prompts.file_requests()[0].filter, "DAT files|*.DAT;*.dat");
}

TEST(ImportProgramFileCommand, FileCutShortIsImportedAndSaidSo) {
  ImportFixture f(1);
  // 340 + 340 + 5 bytes make the 685 of the message, and the third record lacks 340 - 5 = 335.
  const std::string src = f.Source("VCRBASE.DAT", Video({{1, "one"}}) + Video({{1, "two"}}) + "three");
  f.prompts.expect_file_dialog(src);
  f.prompts.expect_message(
      "IMPORT Complete\n\nThe file is 685 bytes long, which is not a whole number of 340-byte records: the last "
      "record (# 3) lacked 335 bytes, which were read as blanks.");
  EXPECT_EQ(ImportProgramFileCommand(ProgramFile::Video, f.library, f.prompts, f.progress),
            ProgramImportResult::Imported);
  f.prompts.verify();
  EXPECT_EQ(f.Titles(), (std::vector<std::string>{"one", "two", "three"}));
  ItemRecord last;
  ASSERT_EQ(f.library.ReadRecord(3, last), ReadResult::Ok);
  // Every part of the notes lies beyond the cut, so each is read as blanks and only the captions
  // remain.
  EXPECT_EQ(last.Notes.trimmed_right(), "Counter: \r\nLength: \r\n\r\nNotes: \r\n\r\nKey Phrases:");
}

// Asks for a cancel once a given number of captions has been shown. The opening "Importing..."
// counts as one, so 3 is reached with the caption of record 2. Captions only add up during an
// import, so the request stands from then on.
class CancelAfter : public testing::RecordingProgress {
 public:
  explicit CancelAfter(size_t captions) : after_(captions) {}
  bool cancel_requested() override { return captions.size() >= after_; }

 private:
  size_t after_;
};

// Counts the writes of a whole import of `source` into a library of 4 records
// that happen before the new file is renamed into place (the import's commit),
// however the rewrite gathers its slots into writes.
int WritesBeforeTheRename(const std::string& source) {
  struct Watch : testing::FailingFileOps {
    std::shared_ptr<testing::WriteBudget> budget;
    // Stays at -1 if the import ends without a rename, which then fails the callers' check for at
    // least 2 writes.
    int writes = -1;
    int rename(const std::string& from, const std::string& to) override {
      // The budget counts down from 1 << 30, so the difference is the number of writes used: with
      // (1 << 30) - 3 left, 3 were made. It must be taken before the real rename is passed on, to
      // leave out any write that follows it.
      writes = (1 << 30) - budget->writes_left;
      return FailingFileOps::rename(from, to);
    }
  } watch;
  // The opener and the watch share this one budget; with a budget each, the watch would see no
  // writes.
  watch.budget = std::make_shared<testing::WriteBudget>();
  ImportFixture f(4, testing::FailingOpener(watch.budget));
  // The import has to succeed here, or the count would describe a run that stopped part way.
  EXPECT_TRUE(
      ImportProgramFile(ProgramFile::Music, f.Source("MYMUSIC.DAT", source), f.library, f.progress, watch).status);
  return watch.writes;
}

TEST(ImportProgramFileCommand, CancelDiskFullAndRenameFailureLeaveTheLibraryAsItWas) {
  {
    SCOPED_TRACE("cancelled at the third record");
    ImportFixture f(4);
    CancelAfter progress(3);
    f.prompts.expect_file_dialog(f.Source("SONGBASE.DAT", MusicFile(5)));
    f.prompts.expect_message(kImportOverwriteText, Answer::Yes);
    f.prompts.expect_message(kImportCancelledText);
    EXPECT_EQ(ImportProgramFileCommand(ProgramFile::Music, f.library, f.prompts, progress),
              ProgramImportResult::Failed);
    f.prompts.verify();
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), (std::set<std::string>{"LIB.ZOR", "SONGBASE.DAT"}));
  }
  // Enough records for the staged file to take several writes; each of them
  // fails in turn (a full disk), and then the rename.
  const std::string source = MusicFile(120);
  const int staged_writes = WritesBeforeTheRename(source);
  // With fewer than two writes, the cases below would not cover a failure after part of the staged
  // file is on disk.
  ASSERT_GE(staged_writes, 2);
  struct Case {
    std::string what;
    int writes_left;
    bool fail_rename;
  };
  std::vector<Case> cases;
  // With w writes left, w succeed and the next one fails. For 3 staged writes the cases are 0, 1
  // and 2, failing at the first, second and third.
  for (int w = 0; w < staged_writes; ++w) cases.push_back({"disk full at write " + std::to_string(w + 1), w, false});
  cases.push_back({"rename refused", 1 << 30, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto budget = std::make_shared<testing::WriteBudget>();
    ImportFixture f(4, testing::FailingOpener(budget));
    // Set after the fixture is built, so that the shortage falls on the import and not on setting
    // up the old library.
    budget->writes_left = c.writes_left;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    f.prompts.expect_file_dialog(f.Source("MYMUSIC.DAT", source));
    f.prompts.expect_message(kImportOverwriteText, Answer::Yes);
    f.prompts.expect_message_starting("");  // the reason, whatever its words
    EXPECT_EQ(ImportProgramFileCommand(ProgramFile::Music, f.library, f.prompts, f.progress, {}, ops),
              ProgramImportResult::Failed);
    f.prompts.verify();
    EXPECT_EQ(f.prompts.messages().back().icon, Icon::Stop);
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(f.Files(), (std::set<std::string>{"LIB.ZOR", "MYMUSIC.DAT"}));
    // Lifts the limit before the open library is used again. Reading the titles through it shows
    // that the library in memory, and not only the file on disk, still stands for the old records.
    budget->writes_left = 1 << 30;
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"old 1", "old 2", "old 3", "old 4"}));
  }
}

TEST(ImportProgramFile, SourceThatCannotBeReadLeavesTheLibraryAsItWas) {
  ImportFixture f(3);
  // A folder opens but gives a read error at the first read.
  const std::string folder = f.dir.file("MYMUSIC.DAT");
  // Given the name of a source file, so that the error message can be searched for it; the folder
  // also appears in the listing below.
  fs::create_directory(folder);
  Result<ProgramImportCount> r = ImportProgramFile(ProgramFile::Music, folder, f.library, f.progress);
  EXPECT_FALSE(r.status);
  EXPECT_NE(r.status.message().find("MYMUSIC.DAT"), std::string::npos) << r.status.message();
  EXPECT_EQ(ReadBytes(f.path), f.before);
  EXPECT_EQ(f.Files(), (std::set<std::string>{"LIB.ZOR", "MYMUSIC.DAT"}));
  // Compared with each other rather than with 1: the read may fail before or after the progress
  // display opens, but a display that was opened has to be closed.
  EXPECT_EQ(f.progress.begins, f.progress.ends);
}

TEST(ImportProgramFile, KilledAnywhereBeforeTheCommitLeavesTheLibraryByteIdentical) {
  const std::string before = LibraryBytes(
      {RecordBytes::Blank().title("old 1").record_count(2).edit_lock(true), RecordBytes::Blank().title("old 2")});
  const std::string source = MusicFile(120);
  const int staged_writes = WritesBeforeTheRename(source);
  ASSERT_GE(staged_writes, 2);
  // Killed before each write in turn until the import gets through: before
  // the rename the library is as it was, after it the whole new one.
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  WriteBytes(dir.file("MYMUSIC.DAT"), source);
  // Takes three steps for each round: put the old library back, run the import with an opener that
  // kills it at write number `fatal`, then check what is left. The return value is the number of
  // rounds that were killed.
  const int kills =
      testing::KillAtEveryWrite([&] { WriteBytes(path, before); },
                                [&](int fatal) {
                                  Library lib(testing::KillingOpener(fatal));
                                  lib.EditMode = true;
                                  if (!lib.OpenLibraryFile(path)) return;
                                  testing::RecordingProgress progress;
                                  (void)ImportProgramFile(ProgramFile::Music, dir.file("MYMUSIC.DAT"), lib, progress);
                                },
                                [&](int fatal, bool killed) {
                                  SCOPED_TRACE("killed before write " + std::to_string(fatal));
                                  // A kill at or before the last staged write comes ahead of the
                                  // rename, so the old library must be intact. One temporary file
                                  // is left behind, even by a kill at the first write, and the
                                  // clean-up removes it because the process that made it is no
                                  // longer alive.
                                  if (killed && fatal <= staged_writes) {
                                    EXPECT_EQ(ReadBytes(path), before);
                                    EXPECT_EQ(RemoveStaleTemporaries(dir.path(), ProcessAlive), 1);
                                    return;
                                  }
                                  // Past this point the import has got as far as the rename:
                                  // either it was killed at a later write or it ran to its end.
                                  // Both must show the complete new library.
                                  EXPECT_GT(fatal, staged_writes);
                                  // Opened read-only, so the check itself cannot alter or repair
                                  // the file it judges.
                                  Library lib(ReadOnlyFileOpener());
                                  ASSERT_TRUE(lib.OpenLibraryFile(path));
                                  EXPECT_EQ(lib.record_count(), 120);
                                  ItemRecord last;
                                  ASSERT_EQ(lib.ReadRecord(120, last), ReadResult::Ok);
                                  EXPECT_EQ(last.Title.trimmed_right(), "song 120");
                                  // The rename turned the temporary file into the library, so
                                  // there is nothing left to remove.
                                  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), ProcessAlive), 0);
                                });
  // Guards against a test that passes without killing anything: each staged write must have had
  // its turn.
  EXPECT_GE(kills, staged_writes);
}

}  // namespace
}  // namespace vantrel
