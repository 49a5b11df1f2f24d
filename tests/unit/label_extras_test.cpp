// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/label_extras.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "storage/label_settings.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Checks how the label extras, here the barcode choice, are saved to and loaded from their own
// file in a folder. Each test starts with a fresh temporary folder, puts something at the extras
// name, through the save call or by planting it directly, and compares what loading returns.
// Loading hands back a plain value without an error, so an absent, foreign or unusable file shows
// only as the initial choices.
TEST(LabelExtras, SavedBesideTheLabelLayoutWhichIsLeftAlone) {
  TempDir dir;
  WriteBytes(dir.file(kLabelSettingsFileName), EncodeLabelSettings(LabelSettings{}));
  const std::string layout = ReadBytes(dir.file(kLabelSettingsFileName));
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{});
  ASSERT_TRUE(SaveLabelExtras(dir.path(), LabelExtras{true}));
  EXPECT_EQ(ReadBytes(dir.file(kLabelExtrasFileName)), "Vantrel labels 1\nbarcode 1\n");
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{true});
  ASSERT_TRUE(SaveLabelExtras(dir.path(), LabelExtras{false}));
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{false});
  EXPECT_EQ(ReadBytes(dir.file(kLabelSettingsFileName)), layout);
}

// The texts are planted as raw bytes to pin down what the loader accepts: the first line must be
// there, CR LF line ends pass, and a later "barcode x" does not undo an earlier "barcode 1".
TEST(LabelExtras, AFileThatIsNotOursGivesTheInitialChoices) {
  struct Case {
    const char* name;
    std::string text;
    bool barcode;
  } cases[] = {
      {"empty", "", false},
      {"no first line", "barcode 1\n", false},
      {"other program", "Vantrel desktop 1\nbarcode 1\n", false},
      {"CR LF", "Vantrel labels 1\r\nbarcode 1\r\n", true},
      {"unknown lines kept out", "Vantrel labels 1\nshade 4\nbarcode 1\nbarcode x\n", true},
      {"binary", std::string("Vantrel labels 1\n\0\xff", 19), false},
      {"far too large", "Vantrel labels 1\nbarcode 1\n" + std::string(8000, ' '), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.file(kLabelExtrasFileName), c.text);
    EXPECT_EQ(LoadLabelExtras(dir.path()).barcode, c.barcode);
  }
}

// Names planted in a shared folder: a pipe (also behind a link) is not waited
// on and a folder is not read; each reads as nothing chosen.
TEST(LabelExtras, APipeOrAFolderAtTheNameIsNotRead) {
  TempDir dir;
  const std::string name = dir.file(kLabelExtrasFileName);
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{});  // returns at once; a blocking open would hang here
  // The name must be free again before the link can be made there.
  ASSERT_EQ(::unlink(name.c_str()), 0);

  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.file("pipe"), name);
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{});
  // Removes the link itself, not the pipe it points to, so that the folder can take the name.
  std::filesystem::remove(name);

  std::filesystem::create_directory(name);
  EXPECT_EQ(LoadLabelExtras(dir.path()), LabelExtras{});
}

}  // namespace
}  // namespace vantrel
