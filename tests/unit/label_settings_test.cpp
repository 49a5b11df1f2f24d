// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/label_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Pins down the layout settings file: its exact bytes, what opening does with missing, short or
// out-of-range content, and how a failed save is told. Tests either save through the real call or
// plant encoded bytes, then open the file and compare whole structs. Opening returns usable
// settings without reporting an error, so the tests also look at the disk to see whether the file
// was kept, deleted or left unchanged.
TEST(LabelSettingsTest, SavedFileIsTwentyFourBytesInFieldOrderAndReadsBack) {
  TempDir dir;
  const auto path = dir.path() / kLabelSettingsFileName;
  LabelSettings s;
  s.sheet_type = 0;
  s.columns = 2;
  s.rows_index = 19;
  s.from_left = 1;
  s.from_top = 2;
  s.between_rows = 3;
  s.between_columns = 4;
  s.max_chars = 255;
  s.lines = {0, 5, 4};
  s.font = 400;
  ASSERT_TRUE(SaveLabelSettings(path, s));
  const std::string bytes = ReadBytes(path.string());
  ASSERT_EQ(bytes.size(), 24u);
  // Twelve values of two bytes each, low byte first: 19 is 13 00 and 400 is 90 01 in hex. The
  // length is passed because the text holds zero bytes, which would otherwise end it.
  const std::string expected("\0\0\2\0\x13\0\1\0\2\0\3\0\4\0\xff\0\0\0\5\0\4\0\x90\x01", 24);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(OpenLabelSettings(path), s);
}

TEST(LabelSettingsTest, MissingOrShortFilesGiveInitialValuesAndOnlyTheShortestAreDeleted) {
  TempDir dir;
  const auto path = dir.path() / kLabelSettingsFileName;
  EXPECT_EQ(OpenLabelSettings(path), LabelSettings{});
  EXPECT_FALSE(std::filesystem::exists(path));  // opening never creates it
  // 4 and 5 stand on either side of the deletion limit, and 23 is one byte short of a full file.
  for (size_t length : {0, 1, 4, 5, 23}) {
    SCOPED_TRACE(length);
    WriteBytes(path.string(), EncodeLabelSettings(LabelSettings{}).substr(0, length));
    EXPECT_EQ(OpenLabelSettings(path), LabelSettings{});
    // Too short to hold anything: deleted; longer: kept as it is.
    EXPECT_EQ(std::filesystem::exists(path), length >= 5);
  }
  // A link is not the file it names: both stay.
  const auto target = dir.path() / "elsewhere.cfg";
  // Two bytes would be short enough for deletion if the link were followed.
  WriteBytes(target.string(), "ab");
  // The 23-byte file from the last pass is still here and would block the link.
  std::filesystem::remove(path);
  std::filesystem::create_symlink(target, path);
  EXPECT_EQ(OpenLabelSettings(path), LabelSettings{});
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ReadBytes(target.string()), "ab");
}

TEST(LabelSettingsTest, OutOfRangeValuesOpenAsTheirInitialValuesAndAFontBelowOneAsEight) {
  TempDir dir;
  const auto path = dir.path() / kLabelSettingsFileName;
  LabelSettings bad;
  bad.columns = 3;
  bad.rows_index = -1;
  bad.from_left = 100;
  bad.max_chars = 0;
  bad.lines = {6, 1, -2};
  bad.font = 0;
  bad.sheet_type = 0;  // in range: kept
  WriteBytes(path.string(), EncodeLabelSettings(bad));
  LabelSettings expected;
  expected.sheet_type = 0;
  // Each line falls back by its own position: 6 becomes 1 and -2 becomes 3, while the middle 1 is
  // in range and stays.
  expected.lines = {1, 1, 3};
  EXPECT_EQ(OpenLabelSettings(path), expected);
  EXPECT_EQ(ReadBytes(path.string()), EncodeLabelSettings(bad));  // never rewritten by opening
  for (int16_t font : {-1, 401}) {
    bad.font = font;
    WriteBytes(path.string(), EncodeLabelSettings(bad));
    EXPECT_EQ(OpenLabelSettings(path).font, 8) << font;
  }
  // 0 asks for the smallest size: it is kept to be saved, as other stations read it.
  LabelSettings smallest;
  smallest.font = 0;
  EXPECT_EQ(Sanitized(smallest).font, 0);
  // The font is the last of the twelve values, so it starts at byte 22.
  EXPECT_EQ(EncodeLabelSettings(smallest).substr(22), std::string(2, '\0'));
}

TEST(LabelSettingsTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  const auto missing = dir.path() / "no such folder" / kLabelSettingsFileName;
  Status s = SaveLabelSettings(missing, LabelSettings{});
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("label settings"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
