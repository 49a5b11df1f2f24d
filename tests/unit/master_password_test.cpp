// SPDX-License-Identifier: GPL-3.0-or-later
// The master password is kept only as a salted digest; readable passwords of
// earlier versions are still accepted and replaced on the next save.
#include "storage/master_password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/ansi_text.h"
#include "storage/settings_file.h"
#include "support/settings_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::ReadBytes;
using testing::SettingsBytes;
using testing::TempDir;
using testing::WriteBytes;

// Exercises the 20-byte master password field of Settings in memory and in the settings file. The
// field holds either readable text padded with blanks or a protected form that begins with a mark,
// and CheckMasterPassword accepts both. Saving or loading settings turns the first form into the
// second. The helper takes the field by length, so zero bytes in a digest do not cut it short.
std::string Stored(const Settings& s) { return std::string(s.MasterPassword.data(), 20); }

TEST(MasterPasswordTest, ProtectedFormHidesThePassword) {
  Settings s;
  ASSERT_TRUE(SetMasterPassword(s, "Secret"));
  const std::string stored = Stored(s);
  EXPECT_EQ(stored[0], kProtectedPasswordMark);
  EXPECT_TRUE(IsProtectedPassword(s));
  EXPECT_TRUE(HasMasterPassword(s));
  // The fragment "ECRE" also catches a form that leaves only part of the password readable.
  for (const char* plain : {"Secret", "SECRET", "secret", "ECRE"})
    EXPECT_EQ(stored.find(plain), std::string::npos) << plain;

  // A fresh salt each time: the same password never gives the same bytes.
  Settings t;
  ASSERT_TRUE(SetMasterPassword(t, "Secret"));
  EXPECT_NE(Stored(t), stored);
  EXPECT_TRUE(CheckMasterPassword(t, "secret"));
}

TEST(MasterPasswordTest, AnswersInAnyCaseWithoutTrailingBlanks) {
  Settings s;
  ASSERT_TRUE(SetMasterPassword(s, "Caf\xE9 42  "));
  struct Case {
    const char* answer;
    bool accepted;
  };
  // Case is folded for accented letters too: E9 and C9 are é and É in Windows-1252. Trailing
  // blanks are ignored on both sides, but a leading blank counts.
  const Case cases[] = {
      {"caf\xE9 42", true},   {"CAF\xC9 42", true}, {"cAf\xE9 42   ", true},
      {" caf\xE9 42", false}, {"caf\xE9 4", false}, {"caf\xE9 42x", false},
      {"cafe 42", false},     {"", false},          {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMasterPassword(s, c.answer), c.accepted) << '"' << c.answer << '"';
}

TEST(MasterPasswordTest, LongPasswordsAreNotCut) {
  Settings s;
  const std::string longer(30, 'q');
  ASSERT_TRUE(SetMasterPassword(s, longer));
  EXPECT_TRUE(CheckMasterPassword(s, longer));
  // The password is longer than the 20-byte field. If it were cut to fit, its first 20 letters
  // would be accepted here.
  EXPECT_FALSE(CheckMasterPassword(s, longer.substr(0, 20)));
}

TEST(MasterPasswordTest, BlankMeansNoPassword) {
  Settings s;
  ASSERT_TRUE(SetMasterPassword(s, "before"));
  // Setting blanks removes the earlier password and leaves the field as 20 blanks. Only then does
  // an empty answer pass.
  ASSERT_TRUE(SetMasterPassword(s, "    "));
  EXPECT_EQ(Stored(s), std::string(20, ' '));
  EXPECT_FALSE(HasMasterPassword(s));
  EXPECT_TRUE(CheckMasterPassword(s, ""));
  EXPECT_TRUE(CheckMasterPassword(s, "  "));
  EXPECT_FALSE(CheckMasterPassword(s, "before"));
  EXPECT_FALSE(HasMasterPassword(Settings()));
}

TEST(MasterPasswordTest, ReadableTextOfEarlierVersionsIsAcceptedAndProtectedOnSave) {
  Settings s;
  // Placed directly in the field, because SetMasterPassword would protect it.
  std::memcpy(s.MasterPassword.data(), "OldPass             ", 20);
  EXPECT_TRUE(HasMasterPassword(s));
  EXPECT_FALSE(IsProtectedPassword(s));
  EXPECT_TRUE(CheckMasterPassword(s, "oldpass"));
  EXPECT_TRUE(CheckMasterPassword(s, "OLDPASS "));
  EXPECT_FALSE(CheckMasterPassword(s, "oldpas"));

  TempDir dir;
  ASSERT_TRUE(SaveSettings(s, dir.path()));
  const std::string file = ReadBytes(dir.file("ZOR.CFG"));
  ASSERT_EQ(file.size(), 1145u);
  // The password field starts at byte 4 of the file.
  EXPECT_EQ(file[4], kProtectedPasswordMark);
  // The file is put in upper case first, so the password is found in whatever case it was written.
  EXPECT_EQ(AnsiUpper(file).find("OLDPASS"), std::string::npos);

  Settings loaded;
  ASSERT_TRUE(LoadSettings(loaded, dir.path()));
  EXPECT_TRUE(IsProtectedPassword(loaded));
  EXPECT_TRUE(CheckMasterPassword(loaded, "OldPass"));
  EXPECT_FALSE(CheckMasterPassword(loaded, "other"));
}

TEST(MasterPasswordTest, LoadingAnOldFileProtectsItsPasswordAtOnce) {
  TempDir dir;
  // Puts readable text in the 20 bytes at offset 4 and leaves the rest at the defaults.
  WriteBytes(dir.file("ZOR.CFG"), SettingsBytes::Defaults().text(4, 20, "LETMEIN").bytes());
  Settings s;
  ASSERT_TRUE(LoadSettings(s, dir.path()));
  EXPECT_TRUE(IsProtectedPassword(s));
  EXPECT_TRUE(CheckMasterPassword(s, "letmein"));
  const std::string file = ReadBytes(dir.file("ZOR.CFG"));
  EXPECT_EQ(file.find("LETMEIN"), std::string::npos);
  // File and memory must hold the same bytes. Protecting the password separately for each would
  // give two salts and fail here.
  EXPECT_EQ(file.substr(4, 20), Stored(s));
  // Everything else is as it was.
  EXPECT_EQ(file.substr(24), SettingsBytes::Defaults().bytes().substr(24));
}

}  // namespace
}  // namespace vantrel
