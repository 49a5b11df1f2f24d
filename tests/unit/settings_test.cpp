// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record against its byte layout, ZOR.CFG on disk and the upgrade
// of records written by older versions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/settings_file.h"
#include "common/ansi_text.h"
#include "support/failing_file_ops.h"
#include "support/settings_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::SettingsBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Starts from a default-constructed record, so a field that Decode leaves alone keeps its default.
// The real length is passed, not kSize, so short input can be tried too.
Settings Decoded(const std::string& bytes) {
  Settings s;
  s.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return s;
}

// Encode is given a pointer and no length, so the string must already be kSize bytes long when it
// is called.
std::string Encoded(const Settings& s) {
  std::string out(Settings::kSize, '\0');
  s.Encode(reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

// A record in which every field differs from its default.
SettingsBytes EveryFieldSet() {
  SettingsBytes b;
  // The four bytes of 0x01020304 all differ, so a number read in the wrong byte order cannot pass
  // for the right one.
  b.i32(0, 0x01020304).text(4, 20, "PLAIN OLD PW");
  // Eleven entries of 20 bytes, index 0 included. Entry 10 starts at 24 + 200 = 224 and ends at
  // 244, exactly where the next field begins.
  for (int k = 0; k <= 10; ++k) b.text(24 + 20 * k, 20, "Media " + std::to_string(k));
  b.i16(244, 2).i16(246, 0x1234).i16(248, 0x0102).text(250, 50, "C:\\LIB\\MY.ZOR");
  b.i32(300, 0x0A0B0C0D).i32(304, -5).i16(308, 0x5566).i16(310, -2);
  // Each boolean takes two bytes, hence the steps of 2. True and false are mixed here because each
  // value has to be the opposite of that field's default.
  b.boolean(312, true).boolean(314, false).boolean(316, false).boolean(318, true);
  b.boolean(320, true).boolean(322, true);
  // The same scheme with 30-byte entries: entry 10 starts at 624 and ends at 654.
  for (int k = 0; k <= 10; ++k) b.text(324 + 30 * k, 30, "Category " + std::to_string(k));
  b.i16(654, 1).boolean(656, true).boolean(658, false).boolean(660, false);
  // The double fills 666 to 673 and the one-byte text sits at 674, so the fields from 675 on start
  // at odd offsets. The record has no padding to align them.
  b.boolean(662, true).boolean(664, true).dbl(666, 5.2).text(674, 1, "\xA3");
  b.boolean(675, true).boolean(677, true).text(679, 15, "Name").text(694, 15, "Author");
  b.boolean(709, true).boolean(711, true);
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 8; ++j) {
      // Three tables of 8 x 9 two-byte cells, 144 bytes each, start at 713, 857 and 1001, and the
      // last ends at 1145, the size of the record. The value encodes the table and both indexes,
      // so swapped indexes show up: cell (3, 5) holds 135 and lies at 713 + 2 * 43 = 799.
      b.i16(713 + 2 * (i + 8 * j), static_cast<int16_t>(100 + 10 * i + j));
      b.i16(857 + 2 * (i + 8 * j), static_cast<int16_t>(200 + 10 * i + j));
      b.i16(1001 + 2 * (i + 8 * j), static_cast<int16_t>(300 + 10 * i + j));
    }
  return b;
}

TEST(SettingsRecordTest, EveryFieldAtItsOffset) {
  const SettingsBytes b = EveryFieldSet();
  const Settings s = Decoded(b.bytes());
  EXPECT_EQ(s.SettingsMark, 0x01020304);
  // Compared untrimmed: the 12 characters of the password are followed by 8 spaces that fill the
  // field to 20.
  EXPECT_EQ(std::string(s.MasterPassword.data(), 20), "PLAIN OLD PW        ");
  EXPECT_EQ(s.OldMediaTypes[0].trimmed(), "Media 0");
  EXPECT_EQ(s.OldMediaTypes[10].trimmed(), "Media 10");
  EXPECT_EQ(s.OldMediaListMode, 2);
  EXPECT_EQ(s.Reserved246, 0x1234);
  EXPECT_EQ(s.Reserved248, 0x0102);
  EXPECT_EQ(s.DefaultLibrary.trimmed(), "C:\\LIB\\MY.ZOR");
  EXPECT_EQ(s.Reserved300, 0x0A0B0C0D);
  EXPECT_EQ(s.Reserved304, -5);
  EXPECT_EQ(s.Reserved308, 0x5566);
  EXPECT_EQ(s.Reserved310, -2);
  EXPECT_TRUE(s.ResetOnListReturn);
  EXPECT_FALSE(s.ResetAfterSearchList);
  EXPECT_FALSE(s.ResetOnLibraryOpen);
  EXPECT_TRUE(s.ViewModeMayLend);
  EXPECT_TRUE(s.PasswordAtStartup);
  EXPECT_TRUE(s.PasswordForEdit);
  EXPECT_EQ(s.OldCategories[0].trimmed(), "Category 0");
  EXPECT_EQ(s.OldCategories[10].trimmed(), "Category 10");
  EXPECT_EQ(s.OldCategoryListMode, 1);
  EXPECT_TRUE(s.NetworkMode);
  EXPECT_FALSE(s.PopupHelp);
  EXPECT_FALSE(s.ReuseMediaType);
  EXPECT_TRUE(s.ReuseCategory);
  EXPECT_TRUE(s.ReuseLocation);
  EXPECT_EQ(s.SettingsVersion, 5.2);
  EXPECT_EQ(s.CurrencySymbol.stored(), "\xA3");
  EXPECT_TRUE(s.AutoSortOnBuild);
  EXPECT_TRUE(s.AutoSortOnHeaderChange);
  EXPECT_EQ(s.TitleCaption.trimmed(), "Name");
  EXPECT_EQ(s.ArtistCaption.trimmed(), "Author");
  EXPECT_TRUE(s.HideRatedField);
  EXPECT_TRUE(s.HidePersonalRatingField);
  // (header i, column j) with the first index varying fastest.
  EXPECT_EQ(s.ListFieldCode.get(3, 5), 135);
  EXPECT_EQ(s.ListFieldCode.get(7, 8), 178);
  EXPECT_EQ(s.ListColumnWidth.get(1, 2), 212);
  EXPECT_EQ(s.ListColumnGap.get(0, 0), 300);
  EXPECT_EQ(s.ListColumnGap.get(7, 8), 378);
  // And back, byte for byte.
  EXPECT_EQ(Encoded(s), b.bytes());
}

TEST(SettingsRecordTest, BooleansAreWrittenAsMinusOne) {
  Settings s;
  s.NetworkMode = true;
  s.PopupHelp = false;
  const std::string bytes = Encoded(s);
  // Two 0xFF bytes are -1 as a 16-bit integer. Both values are checked, since a reader that takes
  // any nonzero value as true would not notice a 1 written here.
  EXPECT_EQ(bytes.substr(656, 2), "\xFF\xFF");
  EXPECT_EQ(bytes.substr(658, 2), std::string(2, '\0'));
  // Any value other than 0 reads as True.
  EXPECT_TRUE(Decoded(SettingsBytes::Defaults().i16(656, 1).bytes()).NetworkMode);
}

TEST(SettingsFileTest, FirstRunWritesTheDefaults) {
  TempDir dir;
  Settings s;
  s.PopupHelp = false;  // whatever it held before is replaced
  ASSERT_TRUE(LoadSettings(s, dir.path()));
  EXPECT_EQ(s, Settings());
  EXPECT_EQ(s.SettingsVersion, 5.2);
  // The expected bytes come from the test's own builder and not from Encode, so a default that is
  // wrong in the record cannot confirm itself.
  EXPECT_EQ(ReadBytes(dir.file("ZOR.CFG")), SettingsBytes::Defaults().bytes());
  // No upgrade ran: it would have touched no list file anyway, but nothing else appeared.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SettingsFileTest, DefaultHeadersAreTheShippedLayouts) {
  const Settings s;
  struct Cell {
    int header, column, code, width, gap;
  };
  // The 18 cells that are not zero. Headers and columns count from 1 here, so index 0 of either
  // must stay empty, and the last column of each header has gap 0 where the others have 1.
  const Cell cells[] = {{1, 1, 1, 40, 1}, {1, 2, 3, 20, 1}, {1, 3, 4, 15, 1}, {1, 4, 10, 8, 0},  {2, 1, 1, 40, 1},
                        {2, 2, 2, 45, 0}, {3, 1, 2, 45, 1}, {3, 2, 1, 40, 0}, {4, 1, 11, 30, 1}, {4, 2, 12, 10, 1},
                        {4, 3, 1, 42, 0}, {5, 1, 5, 30, 1}, {5, 2, 1, 50, 0}, {6, 1, 3, 20, 1},  {6, 2, 1, 50, 0},
                        {7, 1, 7, 20, 1}, {7, 2, 4, 15, 1}, {7, 3, 1, 50, 0}};
  // Counts a cell once if any of its three numbers is set. The loop over the list checks only
  // listed cells, so this count is what catches an extra one elsewhere in the tables.
  int nonzero = 0;
  for (int h = 0; h <= 7; ++h)
    for (int c = 0; c <= 8; ++c)
      nonzero += s.ListFieldCode.get(h, c) != 0 || s.ListColumnWidth.get(h, c) != 0 || s.ListColumnGap.get(h, c) != 0;
  EXPECT_EQ(nonzero, static_cast<int>(std::size(cells)));
  for (const Cell& c : cells) {
    EXPECT_EQ(s.ListFieldCode.get(c.header, c.column), c.code) << c.header << "," << c.column;
    EXPECT_EQ(s.ListColumnWidth.get(c.header, c.column), c.width) << c.header << "," << c.column;
    EXPECT_EQ(s.ListColumnGap.get(c.header, c.column), c.gap) << c.header << "," << c.column;
  }
  // Header 1 column 4 (code 10) is element (1, 4) of the array: 713 + 2 * 33.
  const std::string bytes = Encoded(s);
  // The length 2 is needed because the second byte is zero: built from the literal alone, the
  // string would end after the first byte.
  EXPECT_EQ(bytes.substr(713 + 66, 2), std::string("\x0A\x00", 2));
}

TEST(SettingsFileTest, FilesOfEveryLength) {
  const std::string custom = EveryFieldSet().text(4, 20, "").bytes();  // no password to protect
  const std::string defaults = SettingsBytes::Defaults().bytes();
  struct Case {
    const char* name;
    std::string file;
    std::string expected;  // ZOR.CFG afterwards
  };
  // 500 bytes: the fields wholly inside come from the file, the category entry
  // cut at byte 500 and everything after it keep their defaults.
  std::string partial = custom.substr(0, 474) + defaults.substr(474);
  // Category entry 5 starts at 324 + 30 * 5 = 474 and would end at 504, so a file of 500 bytes
  // cuts it and the defaults take over from 474. The longer file is 1145 + 855 = 2000 bytes, and
  // its tail is dropped when the record is written back.
  const Case cases[] = {
      {"empty", "", defaults},
      {"one byte", "X", defaults},
      {"500 bytes", custom.substr(0, 500), partial},
      {"one record", custom, custom},
      {"longer", custom + std::string(855, 'z'), custom},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir.file("ZOR.CFG"), c.file);
    Settings s;
    ASSERT_TRUE(LoadSettings(s, dir.path())) << c.name;
    EXPECT_EQ(ReadBytes(dir.file("ZOR.CFG")), c.expected) << c.name;
    // The record in memory must agree with the file as well, so the caller works with the same
    // values the next start will read.
    EXPECT_EQ(s, Decoded(c.expected)) << c.name;
  }
}

TEST(SettingsFileTest, LoadRewritesTheFileOnlyWhenItDiffersFromTheRecord) {
  // Every start loads the settings: a file already holding the record exactly
  // is not rewritten (a flushed write and a rename for nothing).
  const std::string custom = EveryFieldSet().text(4, 20, "").bytes();
  struct Case {
    const char* name;
    std::string file;
    bool rewritten;
  };
  // Cut at 1144 bytes, the file lacks only the second byte of the last gap cell, which starts at
  // 1143. One byte too few or too many is enough to have the file rewritten.
  const Case cases[] = {
      {"the record", custom, false},
      {"the defaults", SettingsBytes::Defaults().bytes(), false},
      {"empty", "", true},
      {"cut short", custom.substr(0, 1144), true},
      {"one byte longer", custom + "z", true},
      {"a password in the clear", EveryFieldSet().bytes(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.file("ZOR.CFG"), c.file);
    // No failure is set up here; the object serves to count the writes made by the load.
    testing::FailingFileOps ops;
    Settings s;
    ASSERT_TRUE(LoadSettings(s, dir.path(), ops));
    EXPECT_EQ(ops.writes > 0, c.rewritten);
    std::string expected;
    // The expected bytes are made from the loaded record, so this holds for both outcomes: a file
    // left alone must already match, and a rewritten one must match afterwards.
    ASSERT_TRUE(SettingsFileBytes(s, expected));
    EXPECT_EQ(ReadBytes(dir.file("ZOR.CFG")), expected);
  }
}

TEST(SettingsFileTest, ChangesSurviveSaveAndLoad) {
  TempDir dir;
  Settings s;
  ASSERT_TRUE(LoadSettings(s, dir.path()));
  s.PopupHelp = false;
  s.ListColumnWidth.set(2, 2, 33);
  ASSERT_TRUE(SaveSettings(s, dir.path()));
  EXPECT_EQ(fs::file_size(dir.path() / "ZOR.CFG"), 1145u);
  // A second record, so that the changed values can only have come from the disk and not from the
  // object that was saved.
  Settings again;
  ASSERT_TRUE(LoadSettings(again, dir.path()));
  EXPECT_FALSE(again.PopupHelp);
  EXPECT_EQ(again.ListColumnWidth.get(2, 2), 33);
  EXPECT_EQ(again, s);
}

TEST(SettingsFileTest, FailedWritesAreReported) {
  TempDir dir;
  WriteBytes(dir.file("plain-file"), "x");
  // Two targets that cannot hold the file: a folder whose parent does not exist either, and an
  // ordinary file used as if it were a folder.
  const fs::path targets[] = {dir.path() / "missing" / "folder", dir.path() / "plain-file"};
  for (const fs::path& target : targets) {
    Settings s;
    ASSERT_TRUE(SetMasterPassword(s, "hunter2"));
    Status saved = SaveSettings(s, target);
    EXPECT_FALSE(saved) << target;
    EXPECT_NE(saved.message().find("ZOR.CFG"), std::string::npos) << saved.message();
    // The message is put in upper case first, so the password would be found however its letters
    // were written.
    EXPECT_EQ(AnsiUpper(saved.message()).find("HUNTER2"), std::string::npos);
    Status loaded = LoadSettings(s, target);
    EXPECT_FALSE(loaded) << target;
    // A failed load leaves the defaults behind, not the earlier contents: the password set above
    // is gone too.
    EXPECT_EQ(s, Settings());
  }
  // A folder where the file should be is neither read nor replaced.
  fs::create_directory(dir.path() / "ZOR.CFG");
  Settings s;
  EXPECT_FALSE(LoadSettings(s, dir.path()));
  EXPECT_FALSE(SaveSettings(s, dir.path()));
  EXPECT_TRUE(fs::is_directory(dir.path() / "ZOR.CFG"));
}

}  // namespace
}  // namespace vantrel
