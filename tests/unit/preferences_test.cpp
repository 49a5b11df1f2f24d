// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences without their window: Save steps 1 to 7, the default-library
// path rule and the pick-list edits.
#include <gtest/gtest.h>

#include "prefs/preferences.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"
#include "support/failing_file_ops.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Checks how edited preferences become stored settings and files. ControlsFromSettings fills the
// controls, a test changes them as a user would, and ApplyPreferences checks them and copies them
// back into Settings; SavePreferences also writes the settings file and both lists. Controls hold
// UTF-8 while the stored texts are Windows-1252, so limits count characters, not UTF-8 bytes.
// Dialogs are answered by ScriptedPrompts, whose expected questions must be queued before the call
// that asks them.
void GtestFail(const std::string& m) { ADD_FAILURE() << m; }

// The two requirements are set directly, without the rules of ApplyPreferences, so a test can
// start from any combination. The check is an EXPECT because gtest's ASSERT macros cannot be used
// in a function that returns a value.
Settings WithPassword(const char* pw, bool at_startup, bool for_edit) {
  Settings s;
  EXPECT_TRUE(SetMasterPassword(s, pw));
  s.PasswordAtStartup = at_startup;
  s.PasswordForEdit = for_edit;
  return s;
}

}  // namespace

TEST(Preferences, PasswordRulesOfSave) {
  struct Case {
    const char* name;
    const char* stored;  // "" = none
    bool typed;
    const char* typed_text;
    bool at_startup, for_edit;
    bool want_password;  // answer "ROSEBUD" or the typed text passes
    const char* passes;
    bool want_startup, want_edit;
  };
  // A password survives only if it is not empty and at least one requirement is on, and without a
  // password both requirements end up off. In the emptied box case the typed text is "", so the
  // password goes and both requirements, though ticked, come out false.
  const Case cases[] = {
      {"no password turns both requirements off", "", false, "", true, true, false, "", false, false},
      {"a password nothing asks for is erased", "Rosebud", false, "", false, false, false, "", false, false},
      {"kept when required at start-up", "Rosebud", false, "", true, false, true, "rosebud", true, false},
      {"kept when required for edit", "Rosebud", false, "", false, true, true, "ROSEBUD", false, true},
      {"a typed password replaces it", "Rosebud", true, "sesame", true, false, true, "SESAME", true, false},
      {"an emptied box removes it", "Rosebud", true, "", true, true, false, "", false, false},
      {"a first password set", "", true, "first", false, true, true, "first", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stored password starts with both requirements on, so a case that wants one of them off
    // proves that applying the controls cleared it.
    Settings s = *c.stored ? WithPassword(c.stored, true, true) : Settings();
    PreferenceControls controls = ControlsFromSettings(s);
    controls.password_typed = c.typed;
    controls.password = c.typed_text;
    controls.password_at_startup = c.at_startup;
    controls.password_for_edit = c.for_edit;
    ASSERT_TRUE(ApplyPreferences(controls, s));
    EXPECT_EQ(HasMasterPassword(s), c.want_password);
    if (c.want_password) {
      // The check ignores case: "Rosebud" is stored, and both "rosebud" and "ROSEBUD" pass.
      EXPECT_TRUE(CheckMasterPassword(s, c.passes));
    }
    EXPECT_EQ(s.PasswordAtStartup, c.want_startup);
    EXPECT_EQ(s.PasswordForEdit, c.want_edit);
  }
}

TEST(Preferences, UnlockedButUntypedBoxKeepsThePassword) {
  // The box is emptied when unlocked; only typing makes that the new password.
  Settings s = WithPassword("Rosebud", true, false);
  PreferenceControls controls = ControlsFromSettings(s);
  EXPECT_TRUE(controls.password.empty());  // never put back into the box
  // The text is as empty as in the case above where an emptied box removes the password. The
  // difference is password_typed, which stays as ControlsFromSettings set it.
  ASSERT_TRUE(ApplyPreferences(controls, s));
  EXPECT_TRUE(CheckMasterPassword(s, "ROSEBUD"));
}

TEST(Preferences, TextsCountWindows1252Characters) {
  Settings s;
  PreferenceControls c = ControlsFromSettings(s);
  EXPECT_EQ(c.title_caption, "Title");
  EXPECT_EQ(c.currency, "$");
  // The stored symbol is a single character. The euro sign takes three bytes in UTF-8 but one in
  // Windows-1252, so the text must be converted before it is cut; cutting first would split the
  // sign.
  c.currency = "\xE2\x82\xAC"
               "uro";  // the euro sign first: stored as 0x80
  // The literal is in two pieces because a hex escape takes in every hex digit after it, so the
  // digits would otherwise become part of \xAC.
  c.title_caption = "\xE2\x82\xAC"
                    "12345678901234";                       // 15 characters, 17 UTF-8 bytes
  c.artist_caption = "Interpr\xC3\xA8tes du monde entier";  // longer than 15: cut
  ASSERT_TRUE(ApplyPreferences(c, s));
  EXPECT_EQ(s.CurrencySymbol.stored(), "\x80");
  EXPECT_EQ(s.TitleCaption.stored(), "\x80"
                                     "12345678901234");
  // The cut falls after 15 characters: "Interpr" is 7, the accented letter is the 8th, "tes" ends
  // at 11, and the space, "du" and the next space make 15. That last space is kept.
  EXPECT_EQ(s.ArtistCaption.stored(), "Interpr\xE8tes du ");
  EXPECT_EQ(AnsiLength("\xE2\x82\xAC"), std::optional<size_t>(1));
  EXPECT_EQ(AnsiLength("\xE2\x98\x83"), std::nullopt);  // a snowman has no Windows-1252 form
}

TEST(Preferences, UnstorableTextIsRefusedAndChangesNothing) {
  const char* snowman = "\xE2\x98\x83";
  for (int field = 0; field < 4; ++field) {
    SCOPED_TRACE(field);
    Settings s;
    const Settings before = s;
    PreferenceControls c = ControlsFromSettings(s);
    // This valid change travels with the bad field. If anything were stored before all fields had
    // been checked, it would show up in the comparison with before.
    c.network_mode = true;
    if (field == 0) c.title_caption = snowman;
    if (field == 1) c.artist_caption = std::string("A") + snowman;
    if (field == 2) c.currency = snowman;
    if (field == 3) {
      c.password_typed = true;
      c.password = snowman;
      // A password that nothing asks for is erased on saving, so a requirement is switched on to
      // make the new one count.
      c.password_at_startup = true;
    }
    Status st = ApplyPreferences(c, s);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find(snowman), std::string::npos) << st.message();
    EXPECT_EQ(s, before);
  }
  Settings s;
  PreferenceControls c = ControlsFromSettings(s);
  c.password_typed = true;
  // Captions that are too long are cut to 15 characters, but a password of 21 is refused.
  c.password = std::string(21, 'x');
  c.password_at_startup = true;
  EXPECT_FALSE(ApplyPreferences(c, s));  // never cut: a cut password would lock its owner out
}

TEST(Preferences, DefaultLibraryPathIsShortenedOrRefusedNeverCut) {
  TempDir dir;
  namespace fs = std::filesystem;
  // 52 characters below the working folder: kept relative to it.
  const std::string inner = "collections/" + std::string(36, 'm') + ".ZOR";
  ASSERT_EQ(inner.size(), 52u);
  const std::string deep = "d/" + std::string(44, 'x') + ".ZOR";  // 50 exactly
  fs::create_directories(dir.path() / "collections");
  fs::create_directories(dir.path() / "d");
  Result<std::string> a = DefaultLibraryText(dir.path() / "RECORDS.ZOR", dir.path());
  EXPECT_TRUE(a.status);
  EXPECT_EQ(a.outcome, "RECORDS.ZOR");
  // The full path is over 50 characters, so the relative form is returned. At exactly 50 it still
  // fits, which shows the limit is inclusive.
  Result<std::string> b = DefaultLibraryText(dir.path() / deep, dir.path());
  EXPECT_TRUE(b.status);
  EXPECT_EQ(b.outcome, deep);
  Result<std::string> c = DefaultLibraryText(dir.path() / inner, dir.path());
  EXPECT_FALSE(c.status);  // 52 even relative: refused with a message
  EXPECT_NE(c.status.message().find("50 characters"), std::string::npos);
  // Outside the working folder the full path is kept when it fits.
  Result<std::string> outside = DefaultLibraryText("/srv/lib/A.ZOR", dir.path() / "d");
  EXPECT_TRUE(outside.status);
  EXPECT_EQ(outside.outcome, "/srv/lib/A.ZOR");
  // The file lies above the working folder, so the full path is returned, not one that climbs with
  // "..".
  Result<std::string> sibling = DefaultLibraryText(dir.path() / "RECORDS.ZOR", dir.path() / "d");
  EXPECT_EQ(sibling.outcome, (dir.path() / "RECORDS.ZOR").string());
  Result<std::string> odd = DefaultLibraryText(dir.path() / "\xE2\x98\x83.ZOR", dir.path());
  EXPECT_FALSE(odd.status);

  // A path from the file that is longer than the field is never cut into it.
  Settings s;
  PreferenceControls controls = ControlsFromSettings(s);
  // ApplyPreferences does not shorten a path by itself. It refuses the 52 characters, and the
  // setting keeps its initial value.
  controls.default_library = inner;
  EXPECT_FALSE(ApplyPreferences(controls, s));
  EXPECT_EQ(s.DefaultLibrary.trimmed(), "RECORDS.ZOR");
}

TEST(Preferences, AddAsksUntilTheEntryFits) {
  TempDir dir;
  ScriptedPrompts prompts(GtestFail);
  PickListEditor categories(PickList::Categories, dir.path());
  categories.set_entries({"Opera", "Blues"});
  const std::string ask = "Enter the name of the CATEGORY that you wish to add.\r\n\r\n(Maximum of 30 characters)";
  // One call to Add uses up all three answers: 31 characters and the snowman each bring a message
  // and the question again, and the third is accepted.
  prompts.expect_input(ask, std::string(31, 'c')).expect_message(kTooLong);
  prompts.expect_input(ask, "\xE2\x98\x83").expect_message_starting("The entry holds the character");
  // The blanks around the entry do not count towards the limit, so these 33 characters pass as 30.
  // They are stored all the same, and the leading space sorts the entry before "Blues".
  prompts.expect_input(ask, "  " + std::string(30, 'c') + " ");
  EXPECT_TRUE(categories.Add(prompts));
  EXPECT_EQ(categories.entries(), (std::vector<std::string>{"  " + std::string(30, 'c') + " ", "Blues", "Opera"}));
  // An answer of blanks only ends Add with false, without a message or another question.
  prompts.expect_input(ask, "   ");
  EXPECT_FALSE(categories.Add(prompts));
  EXPECT_EQ(prompts.input_titles().back(), "ADD Category");

  // 20 characters with the euro sign: 22 bytes in UTF-8, still fits.
  PickListEditor media(PickList::MediaTypes, dir.path());
  media.set_entries({"Audio CD"});
  const std::string media_ask =
      "Enter the name of the MEDIA TYPE that you wish to add.\r\n\r\n(Maximum of 20 characters)";
  prompts.expect_input(media_ask, "\xE2\x82\xAC" + std::string(19, 'e'));
  EXPECT_TRUE(media.Add(prompts));
  // The entry is held in Windows-1252, where the euro sign is 0x80. That byte sorts after the
  // letters, so the entry comes last.
  EXPECT_EQ(media.entries().back(), "\x80" + std::string(19, 'e'));
  prompts.expect_input(media_ask, "Audio CD");  // duplicates are allowed
  EXPECT_TRUE(media.Add(prompts));
  EXPECT_EQ(media.entries().size(), 3u);

  // Two deletions take the three entries down to one. The third is refused with a message, so the
  // list never becomes empty this way.
  EXPECT_TRUE(media.Delete(0, prompts));
  EXPECT_TRUE(media.Delete(0, prompts));
  prompts.expect_message(kCantDeleteLast);
  EXPECT_FALSE(media.Delete(0, prompts));
  EXPECT_EQ(media.entries().size(), 1u);
}

TEST(Preferences, RestoreDefaultsWritesTheFileAtOnce) {
  TempDir dir;
  ScriptedPrompts prompts(GtestFail);
  ASSERT_TRUE(WriteListFile(dir.path() / kCategoryListFileName, {"Mine"}));
  PickListEditor categories(PickList::Categories, dir.path());
  ASSERT_TRUE(categories.Reload());
  // Answering No must leave the entries alone, and the false outcome tells the caller that nothing
  // was restored.
  prompts.expect_message(kRestoreListConfirm, Answer::No);
  Result<bool> no = categories.RestoreDefaults(prompts);
  EXPECT_FALSE(no.outcome);
  EXPECT_EQ(categories.entries(), std::vector<std::string>{"Mine"});
  prompts.expect_message(kRestoreListConfirm, Answer::Yes);
  Result<bool> yes = categories.RestoreDefaults(prompts);
  EXPECT_TRUE(yes.outcome);
  EXPECT_TRUE(yes.status);
  EXPECT_EQ(prompts.messages().back().buttons, Buttons::YesNoDefaultNo);
  EXPECT_EQ(prompts.messages().back().title, kConfirmTitle);
  std::vector<std::string> sorted = DefaultCategories();
  SortListEntries(sorted);
  EXPECT_EQ(categories.entries(), sorted);
  // The file holds the shipped order while the editor shows the same entries sorted, so the two
  // are compared with different lists.
  EXPECT_EQ(ReadListFile(dir.path() / kCategoryListFileName).entries, DefaultCategories());
}

TEST(Preferences, SaveWritesEverythingOrSaysWhyNot) {
  TempDir dir;
  ScriptedPrompts prompts(GtestFail);
  PickListEditor media(PickList::MediaTypes, dir.path());
  media.set_entries({"Video Tape", "Audio CD"});
  PickListEditor categories(PickList::Categories, dir.path());
  categories.set_entries({"Rock"});

  Settings s;
  PreferenceControls c = ControlsFromSettings(s);
  c.network_mode = true;
  ASSERT_TRUE(SavePreferences(c, s, media, categories, dir.path(), prompts));
  Settings loaded;
  // Loading into a fresh Settings proves that the value came from the disk and not from s.
  ASSERT_TRUE(LoadSettings(loaded, dir.path()));
  EXPECT_TRUE(loaded.NetworkMode);
  EXPECT_EQ(ReadBytes(dir.file(kMediaListFileName)), "Audio CD\r\nVideo Tape\r\n");

  // ZOR.CFG cannot be written: told, no restart, the settings as they were.
  FailingFileOps fail_settings;
  fail_settings.fail_rename = true;
  c.network_mode = false;
  // An empty beginning matches whatever message comes; its wording is checked after the call.
  prompts.expect_message_starting("");
  EXPECT_FALSE(SavePreferences(c, s, media, categories, dir.path(), prompts, fail_settings));
  // The controls asked for false, yet s still holds true: a failed write of the settings file must
  // not change the settings in use.
  EXPECT_TRUE(s.NetworkMode);
  EXPECT_NE(prompts.messages().back().text.find("does not restart"), std::string::npos);

  // A list file cannot be written (the second file's write fails).
  FailingFileOps fail_list;
  fail_list.fail_write_at = 2;
  prompts.expect_message_starting("");
  EXPECT_FALSE(SavePreferences(c, s, media, categories, dir.path(), prompts, fail_list));
  EXPECT_NE(prompts.messages().back().text.find("does not restart"), std::string::npos);
  prompts.verify();
}
