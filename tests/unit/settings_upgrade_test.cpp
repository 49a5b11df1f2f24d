// SPDX-License-Identifier: GPL-3.0-or-later
// Settings records written by older versions, brought up to this one at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/record_bytes.h"
#include "support/settings_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::SettingsBytes;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Marks a list file that the upgrade must not touch. A conversion replaces the whole file, so
// finding this text afterwards proves that none took place.
const char kUntouched[] = "keep me\r\n";

// An old record: a readable password, old lists in both modes 2, and every
// setting the upgrade may reset set away from its 5.2 default.
SettingsBytes OldRecord(double version) {
  // Fields not set below keep their 5.2 defaults, so only those set here can show a reset.
  SettingsBytes b = SettingsBytes::Defaults();
  b.text(4, 20, "SECRET").boolean(320, true).boolean(322, true);
  // Offsets 24, 44, 84 and 224 are entries 0, 1, 3 and 10. Entry 2 stays blank and Tape has spaces
  // around it, to show that blanks are skipped and entries trimmed on the way to the list file.
  b.text(24, 20, "M0").text(44, 20, "  Tape  ").text(84, 20, "Disc").text(224, 20, "Last").i16(244, 2);
  b.text(324, 30, "C0").text(354, 30, "Jazz").text(624, 30, "Folk").i16(654, 2);
  b.boolean(656, true).boolean(658, false).boolean(660, false).boolean(662, true).boolean(664, true);
  b.dbl(666, version).text(674, 1, "\xA3").boolean(675, true).boolean(677, true);
  b.text(679, 15, "Name").text(694, 15, "Author").boolean(709, true).boolean(711, true);
  // Puts code 9 into cell (2, 6), which is zero in the default layouts, so a reset of the tables
  // can be seen there.
  b.layout(2, 6, 9, 12, 3);
  return b;
}

// Everything the checks need is copied out here, because the temporary folder does not outlive
// LoadOld.
struct Upgraded {
  Status status;
  Settings settings;
  std::string media, category, file;
};

// Both list files exist before the load, so each case can tell a converted list from one left
// alone. With a null library_version no RECORDS.ZOR is written.
Upgraded LoadOld(const SettingsBytes& record, const char* library_version = nullptr) {
  TempDir dir;
  WriteBytes(dir.file("media.lst"), kUntouched);
  WriteBytes(dir.file("category.lst"), kUntouched);
  if (library_version)
    WriteBytes(dir.file("RECORDS.ZOR"),
               LibraryBytes({RecordBytes::Blank().record_count(1).format_version(library_version)}));
  WriteBytes(dir.file("ZOR.CFG"), record.bytes());
  Upgraded u;
  u.status = LoadSettings(u.settings, dir.path());
  u.media = ReadBytes(dir.file("media.lst"));
  u.category = ReadBytes(dir.file("category.lst"));
  u.file = ReadBytes(dir.file("ZOR.CFG"));
  return u;
}

TEST(SettingsUpgradeTest, StepsFollowTheOldVersion) {
  struct Case {
    double version;
    const char* library_version;  // of RECORDS.ZOR, consulted below version 1
    bool keeps_password, keeps_old_categories, keeps_network, gets_new_defaults;
    const char* media;     // media.lst afterwards
    const char* category;  // category.lst afterwards
  };
  // Entry 0 of either list never reaches the file; the others follow in index order, each ended by
  // CR LF.
  const char* kBoth = "Tape\r\nDisc\r\nLast\r\n";
  const char* kCats = "Jazz\r\nFolk\r\n";
  // Read down the rows for the limits: the password survives from 4.0, the old categories from
  // 4.1, network mode from 4.11, and the new defaults stop at 5.2. List conversion is not a simple
  // limit: 5.0 is passed over, while 5.1 converts again. An unreadable library version, "?", gives
  // the same result as no library.
  const Case cases[] = {
      {0, nullptr, false, false, false, true, kBoth, kUntouched},  // no library: version 0
      {0, "4.0", true, false, false, true, kBoth, kUntouched},
      {0, "5.0", true, true, true, true, kUntouched, kUntouched},
      {0, "?", false, false, false, true, kBoth, kUntouched},
      {3.0, nullptr, false, false, false, true, kBoth, kUntouched},
      {4.0, nullptr, true, false, false, true, kBoth, kUntouched},
      {4.1, nullptr, true, true, false, true, kBoth, kCats},
      {4.11, nullptr, true, true, true, true, kBoth, kCats},
      {5.0, nullptr, true, true, true, true, kUntouched, kUntouched},
      {5.1, nullptr, true, true, true, true, kBoth, kCats},
      {5.2, nullptr, true, true, true, false, kUntouched, kUntouched},
      {6.0, nullptr, true, true, true, false, kUntouched, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " library " +
                 (c.library_version ? c.library_version : "none"));
    Upgraded u = LoadOld(OldRecord(c.version), c.library_version);
    ASSERT_TRUE(u.status) << u.status.message();
    const Settings& s = u.settings;
    // Holds for the 6.0 record as well: a higher number is also brought to 5.2.
    EXPECT_EQ(s.SettingsVersion, 5.2);
    EXPECT_EQ(u.file.size(), 1145u);
    EXPECT_EQ(u.file.substr(666, 8), SettingsBytes().dbl(666, 5.2).bytes().substr(666, 8));

    EXPECT_EQ(HasMasterPassword(s), c.keeps_password);
    // The record held SECRET in capitals, so the check also shows that letter case does not
    // matter. Where the password was dropped, the same word must be refused.
    EXPECT_EQ(CheckMasterPassword(s, "secret"), c.keeps_password);
    // Both flags go together with the password: in the rows that lose it, neither may stay set.
    EXPECT_EQ(s.PasswordAtStartup, c.keeps_password);
    EXPECT_EQ(s.PasswordForEdit, c.keeps_password);
    // Whether the password was kept or dropped, its readable text must be gone from the file.
    EXPECT_EQ(u.file.find("SECRET"), std::string::npos);

    EXPECT_EQ(s.OldCategories[1].trimmed(), c.keeps_old_categories ? "Jazz" : "");
    EXPECT_EQ(s.OldCategories[0].trimmed(), c.keeps_old_categories ? "C0" : "");
    EXPECT_EQ(s.OldCategories[10].trimmed(), "Folk");  // entry 10 is never cleared
    // Conversion copies the media entries and does not clear them, so they are still in the record
    // afterwards.
    EXPECT_EQ(s.OldMediaTypes[1].trimmed(), "Tape");
    EXPECT_EQ(s.NetworkMode, c.keeps_network);

    EXPECT_EQ(s.PopupHelp, c.gets_new_defaults);
    EXPECT_EQ(s.ReuseMediaType, c.gets_new_defaults);
    // The old record has true here and the default is false, so the expectation is the inverse of
    // gets_new_defaults. PopupHelp and ReuseMediaType above are the other way round.
    EXPECT_EQ(s.ReuseCategory, !c.gets_new_defaults);
    EXPECT_EQ(s.ReuseLocation, !c.gets_new_defaults);
    EXPECT_EQ(s.CurrencySymbol.stored(), c.gets_new_defaults ? "$" : "\xA3");
    EXPECT_EQ(s.AutoSortOnBuild, !c.gets_new_defaults);
    EXPECT_EQ(s.AutoSortOnHeaderChange, !c.gets_new_defaults);
    EXPECT_EQ(s.TitleCaption.trimmed(), c.gets_new_defaults ? "Title" : "Name");
    EXPECT_EQ(s.ArtistCaption.trimmed(), c.gets_new_defaults ? "Artist(s)" : "Author");
    EXPECT_EQ(s.HideRatedField, !c.gets_new_defaults);
    EXPECT_EQ(s.HidePersonalRatingField, !c.gets_new_defaults);
    EXPECT_EQ(s.ListFieldCode.get(2, 6), c.gets_new_defaults ? 0 : 9);
    EXPECT_EQ(s.ListColumnWidth.get(1, 1), 40);

    EXPECT_EQ(u.media, c.media);
    EXPECT_EQ(u.category, c.category);
  }
}

TEST(SettingsUpgradeTest, OldListModes) {
  struct Case {
    int16_t mode;
    bool file_exists;
    std::optional<std::string> expected;  // nullopt: no file
  };
  // Only modes 1 and 2 convert, and they do so whether or not the file exists. Any other value,
  // even -1 or 3, leaves an existing file as it is, and mode 0 does not create a missing one.
  const Case cases[] = {
      {0, true, kUntouched}, {0, false, std::nullopt}, {1, true, "Tape\r\n"}, {1, false, "Tape\r\n"},
      {2, true, "Tape\r\n"}, {2, false, "Tape\r\n"},   {3, true, kUntouched}, {-1, true, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.file_exists ? " with file" : " no file"));
    TempDir dir;
    if (c.file_exists) WriteBytes(dir.file("media.lst"), kUntouched);
    Settings s;
    // 5.1 is a version whose lists are converted; with the current 5.2 no step would run and the
    // modes would make no difference.
    s.SettingsVersion = 5.1;
    s.OldMediaTypes[0].set("never used");
    s.OldMediaTypes[1].set("Tape");
    s.OldMediaListMode = c.mode;
    ASSERT_TRUE(UpgradeSettings(s, dir.path()));
    EXPECT_EQ(fs::exists(dir.path() / "media.lst"), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(ReadBytes(dir.file("media.lst")), *c.expected);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "category.lst"));
  }
}

TEST(SettingsUpgradeTest, OldListWithoutEntriesLeavesTheListFileAlone) {
  TempDir dir;
  WriteBytes(dir.file("category.lst"), kUntouched);
  Settings s;
  // 4.5 is past the versions whose old categories are cleared, so the blank entries alone keep the
  // file from being replaced by an empty one.
  s.SettingsVersion = 4.5;
  s.OldCategories[0].set("index 0 is not an entry");
  s.OldCategoryListMode = 1;
  ASSERT_TRUE(UpgradeSettings(s, dir.path()));
  EXPECT_EQ(ReadBytes(dir.file("category.lst")), kUntouched);
}

TEST(SettingsUpgradeTest, DefaultLibraryIsFoundByAbsolutePathAndNeverCreated) {
  TempDir dir, elsewhere;
  const std::string lib = elsewhere.file("MY.ZOR");
  WriteBytes(lib, LibraryBytes({RecordBytes::Blank().record_count(1).format_version("5.0")}));
  Settings s;
  // The library is consulted only for a version below 1, so the test has to start from 0.
  s.SettingsVersion = 0;
  // The leading spaces must be trimmed before the path is used, or the library would not be found
  // and would count as version 0.
  s.DefaultLibrary.set("  " + lib);
  s.OldMediaTypes[1].set("Tape");
  s.OldMediaListMode = 2;
  ASSERT_TRUE(UpgradeSettings(s, dir.path()));
  EXPECT_EQ(s.OldMediaListMode, 0);  // version 5 kept its lists in files already
  EXPECT_FALSE(fs::exists(dir.path() / "media.lst"));

  // A default library that is not there (or holds no whole record) counts as version 0.
  Settings t;
  t.SettingsVersion = 0;
  // This flag shows which version was assumed: it is cleared below 4.0 and would stay set if the
  // library had been read as 5.0.
  t.PasswordForEdit = true;
  ASSERT_TRUE(UpgradeSettings(t, dir.path()));
  EXPECT_FALSE(t.PasswordForEdit);
  EXPECT_FALSE(fs::exists(dir.path() / "RECORDS.ZOR"));
  // The record names version 5.0 but is cut to 1320 bytes, less than a whole one, so its version
  // must not be believed.
  WriteBytes(dir.file("RECORDS.ZOR"), RecordBytes::Blank().format_version("5.0").bytes().substr(0, 1320));
  // The version and the flag are set again so that this upgrade starts from the same state as the
  // one before it.
  t.SettingsVersion = 0;
  t.PasswordForEdit = true;
  ASSERT_TRUE(UpgradeSettings(t, dir.path()));
  EXPECT_FALSE(t.PasswordForEdit);
}

TEST(SettingsUpgradeTest, FailedListWriteStopsBeforeTheVersionIsStamped) {
  TempDir dir;
  // A folder under the list's name makes writing the list fail without any faked file operations.
  fs::create_directory(dir.path() / "media.lst");
  Upgraded u;
  WriteBytes(dir.file("ZOR.CFG"), OldRecord(5.1).bytes());
  u.status = LoadSettings(u.settings, dir.path());
  EXPECT_FALSE(u.status);
  EXPECT_NE(u.status.message().find("media.lst"), std::string::npos);
  // The version has to be the last thing to change. If it moved to 5.2 before the lists were
  // written, the next start would skip the conversion and the entries would never reach media.lst.
  EXPECT_EQ(u.settings.SettingsVersion, 5.1);
  // The file still says 5.1, so the next start converts the lists again.
  const std::string file = ReadBytes(dir.file("ZOR.CFG"));
  EXPECT_EQ(file.substr(666, 8), SettingsBytes().dbl(666, 5.1).bytes().substr(666, 8));
}

}  // namespace
}  // namespace vantrel
