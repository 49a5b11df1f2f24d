// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting the library: the key rule, the order it gives, the file it leaves and,
// whatever fails or kills the sort part-way, the library left byte for byte as it was.
#include "lists/library_sort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "storage/safe_file.h"
#include "support/crash_file.h"
#include "support/kill_rewrite.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs SortLibrary on library files in a temporary folder and compares the bytes it leaves behind.
// Rows become records numbered in their location field; SortFixture writes them as LIB.ZOR, opens
// the file and sorts it, and Origins reads the numbers back, so an expected order is a list of old
// record numbers. The failure tests swap in openers or file operations that stop the sort
// part-way, then compare the library with the bytes kept from before and look for files left in
// the folder.
constexpr size_t kLocationOffset = 1286;  // where each fixture record keeps its number
constexpr size_t kSlot = 1500;

// The constructor is not explicit, so a case can write a row as a bare title or as a braced list
// such as {"Same", "Cole"}. The fields left out are the same in each row and so cannot influence
// the order under test.
struct Row {
  Row(std::string t, std::string a = "", int16_t r = 10, std::string m = "")
      : title(std::move(t)), artist(std::move(a)), rating(r), media(std::move(m)) {}
  std::string title;
  std::string artist;
  int16_t rating;
  std::string media;
};

SortKeys By(ItemField primary, std::optional<ItemField> secondary = std::nullopt, bool reverse = false) {
  return {primary, secondary, reverse};
}

// Record i (1-based) carries "#i" in its location, so any slot tells which
// record it came from; record 1 holds the header of a library being edited.
std::vector<std::string> RecordsOf(const std::vector<Row>& rows) {
  // The numbering starts at 1 to match record numbers: rows[0] becomes "#1". Only the first record
  // gets a count and an edit lock here, and both must be set before it is copied into the result.
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    RecordBytes r = RecordBytes::Blank()
                        .title(rows[i].title)
                        .artist(rows[i].artist)
                        .personal_rating(rows[i].rating)
                        .media_type(rows[i].media)
                        .location("#" + std::to_string(i + 1));
    if (i == 0) r.record_count(static_cast<int32_t>(rows.size())).edit_lock(true);
    out.push_back(r);
  }
  return out;
}

std::vector<Row> Titles(std::initializer_list<const char*> titles) {
  std::vector<Row> rows;
  for (const char* t : titles) rows.emplace_back(t);
  return rows;
}

// Enough records in reverse title order that the sorted copy goes out in
// three spans of slots (87 slots a span).
std::vector<Row> ThreeSpansOfTitles() {
  // 200 records fill spans of 87, 87 and 26. Adding 1000 gives each number four digits, so text
  // order equals numeric order: record 1 is "T1200", record 200 is "T1001", and a sort by title
  // has to turn the whole file round.
  std::vector<Row> rows;
  for (int i = 200; i >= 1; --i) rows.emplace_back("T" + std::to_string(1000 + i));
  return rows;
}

// The record numbers the slots of a library file came from, read from the bytes.
std::vector<int> Origins(const std::string& bytes) {
  std::vector<int> out;
  // The last slot of a sorted file ends with its record and has no filler, so the test is whether
  // a whole record still fits, not a whole slot. The + 1 steps over the "#", and stoi stops at the
  // blanks that pad the number.
  for (size_t at = 0; at + RecordBytes::kSize <= bytes.size(); at += kSlot)
    out.push_back(std::stoi(bytes.substr(at + kLocationOffset + 1, 19)));
  return out;
}

// A set of bare names, because directory iteration has no defined order and the tests compare
// against a fixed list.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A library being edited in a temporary folder, opened through `opener`.
struct SortFixture {
  explicit SortFixture(const std::vector<Row>& rows, FileOpener opener = PosixFileOpener())
      : SortFixture(RecordsOf(rows), std::move(opener)) {}
  // Takes ready-made slots, for tests that need a header or a stale slot the rows cannot express;
  // the constructor from rows delegates to it. The file is written before the library opens it,
  // and `before` keeps the same bytes for the later comparison.
  explicit SortFixture(std::vector<std::string> slots, FileOpener opener = PosixFileOpener())
      : records(std::move(slots)), before(LibraryBytes(records)), library(std::move(opener)) {
    WriteBytes(path, before);
    library.EditMode = true;
    // EXPECT rather than ASSERT, since ASSERT returns from the function and a constructor cannot
    // use it. A failed open is reported, but the test body still runs.
    EXPECT_TRUE(library.OpenLibraryFile(path));
  }
  Result<SortOutcome> Sort(const SortKeys& keys, FileOps& ops = SystemFileOps()) {
    return SortLibrary(library, keys, progress, ops);
  }
  // Reads the file from disk again instead of asking the library, so it shows what was really
  // written.
  std::vector<int> Order() { return Origins(ReadBytes(path)); }

  // Members are initialised in this order, whatever the constructor lists: path needs dir, and
  // before needs records. In reverse, the library is destroyed before the folder object that holds
  // its file.
  TempDir dir;
  std::string path = dir.file("LIB.ZOR");
  std::vector<std::string> records;
  std::string before;
  Library library;
  testing::RecordingProgress progress;
};

// The widths explain the padding: "Zed" plus 97 blanks fills the 100 of the artist, "CD" plus 18
// the 20 of the media type. As a secondary, "  Smith  " keeps its leading blanks and is filled to
// 50; as a primary it is cut to "Smith".
TEST(SortKey, PrimaryTrimmedSecondaryAtFullWidthWithoutSeparator) {
  ItemRecord r = ItemRecord::Blank();
  r.Title.set("  Smith  ");
  r.Artist.set("Zed");
  r.Media_Type.set("CD");
  r.Personal_Rating = 7;
  struct Case {
    SortKeys keys;
    std::string key;
  } cases[] = {
      {By(ItemField::Title), "Smith"},
      {By(ItemField::Title, ItemField::Artist), "Smith" + std::string("Zed") + std::string(97, ' ')},
      {By(ItemField::Personal_Rating, ItemField::Media_Type), "7CD" + std::string(18, ' ')},
      {By(ItemField::Artist, ItemField::Title), "Zed" + ("  Smith" + std::string(43, ' '))},
      // Reverse changes the order of the keys, never the keys.
      {By(ItemField::Media_Type, std::nullopt, true), "CD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FieldInfo(c.keys.primary).name);
    EXPECT_EQ(SortKey(r, c.keys), c.key);
  }
  // A negative rating keeps its sign in the key, which is text and not a number.
  r.Personal_Rating = -3;
  EXPECT_EQ(SortKey(r, By(ItemField::Personal_Rating)), "-3");
}

// The order of whole libraries: each case gives the record numbers that end up
// in slots 1, 2, 3, ...
TEST(SortLibrary, OrdersTheRecordsByTheirKeys) {
  std::vector<Row> ratings;
  // As text "10" comes before "2", so ratings 0, 1, 10, 2, 3 are records 3, 4, 2, 1, 5.
  for (int16_t r : {2, 10, 0, 1, 3}) ratings.emplace_back("R", "", r);
  struct Case {
    const char* name;
    std::vector<Row> rows;
    SortKeys keys;
    // Each entry is the old number of the record now in that slot, not the new place of a record:
    // {2, 4, 1, 3} means old record 2 is now first. The accented titles are split into two
    // literals because a hex escape would otherwise swallow a following "a" or "b".
    std::vector<int> order;
  } cases[] = {
      {"letter case is ignored", Titles({"banana", "Apple", "cherry", "APRICOT"}), {}, {2, 4, 1, 3}},
      {"accented letters after Z, in either case",
       Titles({"\xE9"
               "b",
               "Zed",
               "\xC9"
               "a",
               "\xE9"
               "a"}),
       {},
       {2, 3, 4, 1}},
      {"leading blanks do not count", Titles({"Zulu", "  Mike", "Alpha"}), {}, {3, 2, 1}},
      {"ratings as text, none first", ratings, By(ItemField::Personal_Rating), {3, 4, 2, 1, 5}},
      {"equal keys keep record order", Titles({"b", "A", "B", "a"}), {}, {2, 4, 1, 3}},
      {"secondary orders equal primaries",
       {{"Same", "Cole"}, {"Same", "Adams"}, {"Other", "Zed"}, {"Same", "Baker"}},
       By(ItemField::Title, ItemField::Artist),
       {3, 2, 4, 1}},
      {"no secondary: the artist is not looked at",
       {{"Same", "Cole"}, {"Same", "Adams"}, {"Same", "Baker"}},
       By(ItemField::Title),
       {1, 2, 3}},
      // Primary «Smith» + «Zed» against «Smithson» + «Abe»: 'Z' > 'S'.
      {"the primary is trimmed before the secondary is appended",
       {{"Smith", "Zed"}, {"Smithson", "Abe"}, {"Smith", "Able"}},
       By(ItemField::Title, ItemField::Artist),
       {3, 2, 1}},
      {"reverse is the mirror, equal keys included",
       Titles({"b", "A", "B", "a"}),
       By(ItemField::Title, std::nullopt, true),
       {3, 1, 4, 2}},
      {"by media type, then title",
       {{"Y", "", 1, "CD"}, {"X", "", 1, "Tape"}, {"X", "", 1, "cd"}},
       By(ItemField::Media_Type, ItemField::Title),
       {3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SortFixture f(c.rows);
    Result<SortOutcome> r = f.Sort(c.keys);
    // The status text is printed on failure because the outcome alone would not tell which step
    // gave up.
    ASSERT_EQ(r.outcome, SortOutcome::Sorted) << r.status.message();
    EXPECT_EQ(f.Order(), c.order);
  }
}

TEST(SortLibrary, ReverseIsExactlyForwardBackwards) {
  std::vector<Row> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back({std::string(1, static_cast<char>('a' + i * 7 % 5)), "", 1, i % 2 ? "CD" : "LP"});
  // The keys are taken by value because the loop body sets reverse on them after the forward sort.
  for (SortKeys keys : {SortKeys(By(ItemField::Title)), By(ItemField::Title, ItemField::Media_Type)}) {
    SortFixture forward(rows);
    ASSERT_EQ(forward.Sort(keys).outcome, SortOutcome::Sorted);
    keys.reverse = true;
    SortFixture reverse(rows);
    ASSERT_EQ(reverse.Sort(keys).outcome, SortOutcome::Sorted);
    std::vector<int> mirrored = forward.Order();
    std::reverse(mirrored.begin(), mirrored.end());
    EXPECT_EQ(reverse.Order(), mirrored);
  }
}

// Each record moves byte for byte; slot 1 gets the header; nothing else is
// written and nothing is left beside the library but what was there before.
TEST(SortLibrary, MovesRecordsUnchangedAndSetsTheHeader) {
  SortFixture f(Titles({"Cherry", "Apple", "Banana"}));
  // A file with a temporary-looking name stands beside the library, to show that the sort neither
  // reuses nor removes it.
  WriteBytes(f.dir.file("sort.tmp"), std::string(9000, 'x'));  // someone else's, left alone
  // Starts on a record other than 1, so that the later check for 1 proves the sort moved it.
  f.library.CurrentRecord = 3;

  Result<SortOutcome> r = f.Sort(By(ItemField::Title));
  ASSERT_EQ(r.outcome, SortOutcome::Sorted) << r.status.message();

  const std::string after = ReadBytes(f.path);
  ASSERT_EQ(after.size(), 2 * kSlot + RecordBytes::kSize);
  RecordBytes first;
  // The expected slot 1 is the old record 2, "Apple", with just the header fields laid over it:
  // the count, the format version and the edit lock.
  first.raw(0, f.records[1]);
  first.record_count(3).format_version("5.2").edit_lock(true);
  EXPECT_EQ(after.substr(0, RecordBytes::kSize), first.bytes());
  EXPECT_EQ(after.substr(RecordBytes::kSize, kSlot - RecordBytes::kSize),
            std::string(kSlot - RecordBytes::kSize, '\0'));
  // The old record 1 takes its header fields along; they mean nothing there.
  EXPECT_EQ(after.substr(2 * kSlot), f.records[0]);
  EXPECT_EQ(after.substr(kSlot, RecordBytes::kSize), f.records[2]);
  EXPECT_EQ(f.library.CurrentRecord, 1);
  EXPECT_EQ(f.library.record_count(), 3);
  EXPECT_EQ(FilesIn(f.dir.path()), (std::set<std::string>{"LIB.ZOR", "sort.tmp"}));
  EXPECT_EQ(ReadBytes(f.dir.file("sort.tmp")), std::string(9000, 'x'));

  EXPECT_EQ(f.progress.captions, (std::vector<std::string>{"Sorting...", "Writing to disk..."}));
  // Two passes over three records, one for each caption: 1/3 and 2/3 are cut to 33 and 66. The 0
  // comes once, at the start, and both passes share a single begin and end.
  EXPECT_EQ(f.progress.percents, (std::vector<int>{0, 33, 66, 100, 33, 66, 100}));
  EXPECT_EQ(f.progress.begins, 1);
  EXPECT_EQ(f.progress.ends, 1);
}

TEST(SortLibrary, OneRecordIsWrittenBackAsRecordOne) {
  SortFixture f(Titles({"Only"}));
  ASSERT_EQ(f.Sort(By(ItemField::Artist, ItemField::Title, true)).outcome, SortOutcome::Sorted);
  EXPECT_EQ(ReadBytes(f.path), f.before);
}

TEST(SortLibrary, TakesTheCountAfreshAndDropsStaleSlots) {
  std::vector<std::string> records = RecordsOf(Titles({"C", "B", "A", "stale"}));
  // Four slots but a count of 2: the library opens with two records, and slots 3 and 4 lie beyond
  // its end.
  records[0] = RecordBytes().raw(0, records[0]).record_count(2);
  SortFixture f(records);
  ASSERT_EQ(f.library.record_count(), 2);
  // Another station appends the third record.
  std::string bytes = f.before;
  // The count is the first four bytes, lowest byte first. The explicit length is needed because a
  // string built from the literal alone would end at its first zero byte. Slot 3 now counts, while
  // slot 4 stays stale and must not reach the new file.
  bytes.replace(0, 4, std::string("\x03\0\0\0", 4));
  WriteBytes(f.path, bytes);

  ASSERT_EQ(f.Sort(By(ItemField::Title)).outcome, SortOutcome::Sorted);
  EXPECT_EQ(f.library.record_count(), 3);
  const std::string after = ReadBytes(f.path);
  EXPECT_EQ(Origins(after), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(after.size(), 2 * kSlot + RecordBytes::kSize);
}

TEST(SortLibrary, RefusalsLeaveTheLibraryUntouched) {
  {
    SCOPED_TRACE("same field twice");
    for (ItemField f : kSortSecondaryFields) {
      SortFixture fx(Titles({"B", "A"}));
      Result<SortOutcome> r = fx.Sort(By(f, f));
      EXPECT_EQ(r.outcome, SortOutcome::KeysMatch);
      EXPECT_EQ(r.status.message(), "Primary and Secondary are not allowed to match");
      EXPECT_EQ(ReadBytes(fx.path), fx.before);
      // The refusal comes before any progress is shown.
      EXPECT_TRUE(fx.progress.captions.empty());
    }
  }
  {
    SCOPED_TRACE("more records than the sort limit, appended since the window opened");
    SortFixture fx(Titles({"B", "A"}));
    std::string bytes = fx.before;
    // Makes the file long enough for kSortLimit + 1 records: that many full slots less the filler
    // of the last. The raised count is therefore backed by real bytes, and the refusal is about
    // the limit.
    bytes.resize(static_cast<size_t>(kSortLimit) * kSlot + RecordBytes::kSize, '\0');
    const int32_t count = kSortLimit + 1;
    bytes.replace(0, 4, std::string(reinterpret_cast<const char*>(&count), 4));
    WriteBytes(fx.path, bytes);
    Result<SortOutcome> r = fx.Sort(By(ItemField::Title));
    EXPECT_EQ(r.outcome, SortOutcome::OverLimit);
    EXPECT_EQ(r.status.message(), "Sort limited to 32,000 records...");
    EXPECT_EQ(ReadBytes(fx.path), bytes);
  }
  {
    SCOPED_TRACE("a library the format update has not converted");
    std::vector<std::string> records = RecordsOf(Titles({"B", "A"}));
    records[0] = RecordBytes().raw(0, records[0]).format_version("5.0");
    SortFixture fx(records);
    EXPECT_EQ(fx.Sort(By(ItemField::Title)).outcome, SortOutcome::Failed);
    EXPECT_EQ(ReadBytes(fx.path), fx.before);
  }
}

// Files whose flush fails (a network share that loses the data); only the new
// library is ever flushed.
FileOpener FlushFailingOpener() {
  // Passes reads, writes and sizes on to the real file and fails only in sync, so the data has
  // been written by the time the sort learns it may not be on disk.
  struct NoFlush : BlockFile {
    std::unique_ptr<BlockFile> inner;
    ssize_t read_at(void* b, size_t n, int64_t o) override { return inner->read_at(b, n, o); }
    ssize_t write_at(const void* b, size_t n, int64_t o) override { return inner->write_at(b, n, o); }
    int64_t size() override { return inner->size(); }
    bool sync() override {
      errno = EIO;
      return false;
    }
  };
  return [](const std::string& path, bool create) -> OpenedFile {
    OpenedFile f = PosixFileOpener()(path, create);
    // A failed open goes back with its own status; wrapping it would leave NoFlush with a null
    // inner file.
    if (!f.outcome) return f;
    auto wrapped = std::make_unique<NoFlush>();
    wrapped->inner = std::move(f.outcome);
    return {std::move(wrapped), Status::Ok()};
  };
}

TEST(SortLibrary, AFailureAtAnyStepLeavesTheLibraryAsItWas) {
  const std::vector<Row> rows = ThreeSpansOfTitles();
  struct Case {
    const char* name;
    // 1 << 30 is more calls than a sort of 200 records makes, so it stands for no limit. The new
    // file takes four writes, three spans and then the header: an allowance of 0, 1 or 3 fails the
    // first, second or fourth of them.
    int writes_left = 1 << 30;
    int reads_left = 1 << 30;
    bool fail_flush = false;
    bool fail_rename = false;
    const char* says;
  } cases[] = {
      {"disk full at the first span of records", 0, 1 << 30, false, false, "Could not write"},
      {"disk full half-way (the second span)", 1, 1 << 30, false, false, "Could not write"},
      {"disk full at the header", 3, 1 << 30, false, false, "Could not write"},
      {"read error while taking the keys", 1 << 30, 3, false, false, "Cannot read"},
      {"read error while copying the records", 1 << 30, 300, false, false, "Cannot read"},
      {"flush refused", 1 << 30, 1 << 30, true, false, "Could not write"},
      {"rename refused", 1 << 30, 1 << 30, false, true, "The library is as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = std::make_shared<testing::WriteBudget>();
    SortFixture f(rows, c.fail_flush ? FlushFailingOpener() : testing::FailingOpener(budget));
    // Set after the fixture has opened the library, so the reads of opening it do not use up the
    // allowance.
    budget->writes_left = c.writes_left;
    budget->reads_left = c.reads_left;
    testing::FailingFileOps ops;
    ops.fail_rename = c.fail_rename;
    Result<SortOutcome> r = f.Sort(By(ItemField::Title, ItemField::Artist), ops);
    EXPECT_EQ(r.outcome, SortOutcome::Failed);
    EXPECT_NE(r.status.message().find(c.says), std::string::npos) << r.status.message();
    // The message has to name the library itself, whichever file the failing step was working on.
    EXPECT_NE(r.status.message().find(f.path), std::string::npos) << r.status.message();
    EXPECT_EQ(ReadBytes(f.path), f.before);
    EXPECT_EQ(FilesIn(f.dir.path()), std::set<std::string>{"LIB.ZOR"});
    // The station goes on with the library it had.
    budget->writes_left = budget->reads_left = 1 << 30;
    // The same library object is used without reopening it. "T1200" is the title of the old record
    // 1, so it still reads the unsorted file.
    ItemRecord first;
    ASSERT_EQ(f.library.ReadRecord(1, first), ReadResult::Ok);
    EXPECT_EQ(first.Title.trimmed(), "T1200");
  }
}

// Killed before any write of the sort: the library is whole, and what the
// sort had staged is a temporary file the next start removes.
TEST(SortLibrary, KilledAnywhereLeavesTheLibraryWhole) {
  const std::string before = LibraryBytes(RecordsOf(ThreeSpansOfTitles()));
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  // Run here once, never killed, it shows what it leaves when it gets through.
  auto command = [&](int fatal) {
    // Each run opens its own library, so nothing held in memory carries over from a run that was
    // killed. The outcome of the sort is dropped because the files alone decide.
    Library lib(testing::KillingOpener(fatal));
    lib.EditMode = true;
    if (!lib.OpenLibraryFile(path)) return;
    testing::RecordingProgress progress;
    (void)SortLibrary(lib, By(ItemField::Title), progress);
  };
  WriteBytes(path, before);
  command(0);
  const std::string after = ReadBytes(path);
  // If both contents were equal, a finished sort could not be told from one that never took
  // effect.
  ASSERT_NE(after, before);
  const int kills = testing::KillRewriteAtEveryWrite(
      path, before, after, command, [&] { EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIB.ZOR"}); });
  // Killed between the spans too: three spans of records, then the header.
  EXPECT_GE(kills, 4);
}

// The name is looked up only in the list passed in: "Category" is refused as a secondary field and
// "Notes" as a primary one, although both are fields of a record.
TEST(SortFieldNamed, TakesTheRecordLayoutNamesInAnyCase) {
  EXPECT_EQ(SortFieldNamed("personal_rating", kSortPrimaryFields), ItemField::Personal_Rating);
  EXPECT_EQ(SortFieldNamed("Catalog_Number", kSortPrimaryFields), ItemField::Catalog_Number);
  EXPECT_EQ(SortFieldNamed("MEDIA_TYPE", kSortSecondaryFields), ItemField::Media_Type);
  EXPECT_EQ(SortFieldNamed("Category", kSortSecondaryFields), std::nullopt);
  EXPECT_EQ(SortFieldNamed("Notes", kSortPrimaryFields), std::nullopt);
}

}  // namespace
}  // namespace vantrel
