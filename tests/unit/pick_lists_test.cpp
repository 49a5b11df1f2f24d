// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "storage/pick_lists.h"
#include "support/permission_bits.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

// Checks the pick-list files byte by byte: the built-in lists as first written, loading, the
// start-up fill, the sorted save and failing writes. Each test works in a temporary folder of its
// own and looks at the raw file through ReadBytes. SplitCrLf is stricter than the loaders, since a
// last line without CR LF fails the test, so the written format is judged without relying on the
// reading code. Two orders must be kept apart: the default writers keep the shipped order, while
// SaveList sorts.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    // The unfinished rest is not added to the result, so the line count falls short as well. Text
    // that ends in CR LF leaves the loop with at equal to the size, so "a\r\n" gives one entry and
    // no empty one after it.
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF at byte " << at;
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(PickListsTest, BuiltInMediaTypeListIsWrittenInShippedOrder) {
  TempDir dir;
  ASSERT_TRUE(WriteDefaultMediaTypeList(dir.path()));
  const std::string text = ReadBytes(dir.file("media.lst"));
  // The first LF must directly follow the first CR: in "Audio CD\r\n" the CR is at 8 and the LF at
  // 9. A bare LF earlier in the text would break the equality.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  const Lines lines = SplitCrLf(text);
  // This has to stop the test on a wrong count, because the fixed indexes below would otherwise
  // read past the end.
  ASSERT_EQ(lines.size(), 105u);
  EXPECT_EQ(lines.front(), "Audio CD");
  EXPECT_EQ(lines[6], "Audio Tape, 16-Track");
  EXPECT_EQ(lines[59], "Game, Nintendo,Super");
  EXPECT_EQ(lines.back(), "Video Tape, VHS-C");
  // The last entry has 17 characters and CR LF adds 2, hence 19.
  EXPECT_EQ(text.substr(text.size() - 19), "Video Tape, VHS-C\r\n");  // no blank line after it
  EXPECT_EQ(lines, DefaultMediaTypes());
  for (const std::string& e : lines) EXPECT_LE(e.size(), kMediaTypeMaxLength) << e;
}

TEST(PickListsTest, BuiltInCategoryListIsWrittenInShippedOrder) {
  TempDir dir;
  ASSERT_TRUE(WriteDefaultCategoryList(dir.path()));
  const Lines lines = SplitCrLf(ReadBytes(dir.file("category.lst")));
  ASSERT_EQ(lines.size(), 90u);
  EXPECT_EQ(lines.front(), "BOOK - Fiction");
  EXPECT_EQ(lines[2], "BOOK - Owner's Manual");
  EXPECT_EQ(lines[22], "GENERAL - Adult (XXX)");
  EXPECT_EQ(lines[48], "Inventory, Home");
  EXPECT_EQ(lines.back(), "TOP SECURITY");
  for (const std::string& e : lines) EXPECT_LE(e.size(), kCategoryMaxLength) << e;
}

TEST(PickListsTest, WritingDefaultsReplacesTheWholeFile) {
  TempDir dir;
  // The old file is 5,002 bytes, far more than 90 short entries need, so a write that did not cut
  // off the old content would leave a tail of x behind.
  WriteBytes(dir.file("category.lst"), std::string(5000, 'x') + "\r\n");
  ASSERT_TRUE(WriteDefaultCategoryList(dir.path()));
  EXPECT_EQ(ReadBytes(dir.file("category.lst")), ListFileText(DefaultCategories()));
}

TEST(PickListsTest, ReadsLineEndsOfEveryKind) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines entries;
  };
  // CR LF, LF and CR each end one entry, and CR LF counts once. A line end at the end of the file
  // adds no empty entry, but an empty line in the middle does: "a\r\n\r\nb\r\n" gives three
  // entries.
  const Case cases[] = {
      {"CR LF", "Book\r\nRecord, 45\r\n", {"Book", "Record, 45"}},
      {"LF only", "Book\nRecord, 45\n", {"Book", "Record, 45"}},
      {"no final line end", "Book\r\nRecord, 45", {"Book", "Record, 45"}},
      {"CR only", "Book\rRecord\r", {"Book", "Record"}},
      {"mixed", "a\nb\r\nc", {"a", "b", "c"}},
      {"spaces kept", "  Book  \r\n", {"  Book  "}},
      {"empty lines are entries", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"one byte", "x", {"x"}},
      {"accented bytes", "Vid\xE9o\r\n", {"Vid\xE9o"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir.file("media.lst"), c.bytes);
    ListLoad load = LoadMediaTypeList(dir.path());
    // An empty file counts as loaded, with no entries; only a file that cannot be read gives a
    // failed status.
    EXPECT_TRUE(load.status) << c.name;
    EXPECT_EQ(load.entries, c.entries) << c.name;
  }
}

TEST(PickListsTest, LongLinesAreCutNotFatal) {
  TempDir dir;
  // Three times the limit shows that the rest of a cut line is skipped. If it were read on as
  // further lines, there would be five entries instead of three.
  std::string huge(kListLineLimit * 3, 'y');
  WriteBytes(dir.file("category.lst"), "before\r\n" + huge + "\r\nafter");
  ListLoad load = LoadCategoryList(dir.path());
  ASSERT_TRUE(load.status);
  ASSERT_EQ(load.entries.size(), 3u);
  EXPECT_EQ(load.entries[0], "before");
  EXPECT_EQ(load.entries[1], std::string(kListLineLimit, 'y'));
  EXPECT_EQ(load.entries[2], "after");
}

TEST(PickListsTest, MissingFileIsReported) {
  TempDir dir;
  ListLoad load = LoadCategoryList(dir.path());
  EXPECT_FALSE(load.status);
  EXPECT_NE(load.status.message().find("category.lst"), std::string::npos);
  // The category loader returns nothing here, whereas the media type loader falls back to its
  // built-in list when it cannot read the file.
  EXPECT_TRUE(load.entries.empty());
}

TEST(PickListsTest, StartUpCheckFillsMissingAndEmptyFilesOnly) {
  TempDir dir;
  WriteBytes(dir.file("category.lst"), "");
  // Both reasons for filling are met in one call: media.lst does not exist and category.lst has
  // zero bytes.
  ASSERT_TRUE(EnsureListFiles(dir.path()));
  EXPECT_EQ(ReadBytes(dir.file("media.lst")), ListFileText(DefaultMediaTypes()));
  EXPECT_EQ(ReadBytes(dir.file("category.lst")), ListFileText(DefaultCategories()));

  // A file of one byte is somebody's list: kept, and read as one entry.
  WriteBytes(dir.file("category.lst"), "Z");
  WriteBytes(dir.file("media.lst"), "Tape\r\n");
  ASSERT_TRUE(EnsureListFiles(dir.path()));
  EXPECT_EQ(ReadBytes(dir.file("category.lst")), "Z");
  EXPECT_EQ(ReadBytes(dir.file("media.lst")), "Tape\r\n");
  EXPECT_EQ(LoadCategoryList(dir.path()).entries, Lines{"Z"});
}

TEST(PickListsTest, SavedListIsSortedWithoutRegardToCase) {
  TempDir dir;
  const auto file = dir.path() / "media.lst";
  ASSERT_TRUE(SaveList(file, DefaultMediaTypes()));
  const Lines saved = SplitCrLf(ReadBytes(file.string()));
  ASSERT_EQ(saved.size(), 105u);
  auto at = [&](const std::string& e) { return std::find(saved.begin(), saved.end(), e) - saved.begin(); };
  // Digits compare as characters, not as numbers: '1' comes before '4', so 16-Track precedes
  // 4-Track.
  EXPECT_LT(at("Audio Tape, 16-Track"), at("Audio Tape, 4-Track"));
  EXPECT_LT(at("CD, WORM"), at("CD-ROM"));  // ',' sorts before '-'
  for (size_t i = 1; i < saved.size(); ++i)
    EXPECT_LE(AnsiCompareNoCase(saved[i - 1], saved[i]), 0) << saved[i - 1] << " / " << saved[i];

  Lines mixed = {"beta", "Alpha", "ALPHA", "alpha", "\xE9tude", "zeta", "", "Beta"};
  // The three spellings of alpha compare equal, as do beta and Beta, so the result is fixed only
  // if the sort is stable.
  SortListEntries(mixed);
  // Equal entries keep their order; bytes above 0x7F come after the letters.
  EXPECT_EQ(mixed, (Lines{"", "Alpha", "ALPHA", "alpha", "beta", "Beta", "zeta", "\xE9tude"}));
}

TEST(PickListsTest, FailedWritesAreReported) {
  TempDir dir;
  const auto missing_dir = dir.path() / "no" / "such";
  // The parent folders are not created on the way, so all three calls fail.
  EXPECT_FALSE(WriteDefaultMediaTypeList(missing_dir));
  EXPECT_FALSE(SaveList(missing_dir / "category.lst", {"a"}));
  EXPECT_FALSE(EnsureListFiles(missing_dir));

  // A folder in the list file's place is neither replaced nor read.
  std::filesystem::create_directory(dir.path() / "media.lst");
  Status s = EnsureListFiles(dir.path());
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("media.lst"), std::string::npos);
  // The other list is still made.
  EXPECT_EQ(ReadBytes(dir.file("category.lst")), ListFileText(DefaultCategories()));
  EXPECT_FALSE(WriteDefaultMediaTypeList(dir.path()));
  // The status is false although the entries are usable, so a caller has to look at the status to
  // learn that the file was not read.
  ListLoad load = LoadMediaTypeList(dir.path());
  EXPECT_FALSE(load.status);
  EXPECT_EQ(load.entries, DefaultMediaTypes());  // as for a missing file
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "media.lst"));
}

TEST(PickListsTest, ReadOnlyListFileIsNotReplaced) {
  TempDir dir;
  const auto file = dir.path() / "media.lst";
  WriteBytes(file.string(), "mine\r\n");
  ::chmod(file.c_str(), 0444);
  // Root is not held back by mode 0444, and renaming over a file needs write permission on the
  // folder rather than on the file. The refusal is therefore tested through these operations
  // instead of the default ones.
  testing::OrdinaryUserFileOps as_user;
  EXPECT_FALSE(WriteDefaultMediaTypeList(dir.path(), as_user));
  EXPECT_EQ(ReadBytes(file.string()), "mine\r\n");
}

TEST(PickListsTest, SavingLeavesNoTemporaryFilesAndKeepsPermissions) {
  TempDir dir;
  const auto file = dir.path() / "category.lst";
  WriteBytes(file.string(), "old\r\n");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(SaveList(file, {"b", "a"}));
  EXPECT_EQ(ReadBytes(file.string()), "a\r\nb\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves only the permissions. They must match the 0640
  // set before the save.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  // Hidden names are listed too, so a leftover temporary file would raise the count above the one
  // list file.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vantrel
