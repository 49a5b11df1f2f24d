// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/preferences.h"

#include <system_error>

#include "common/ansi_text.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"

namespace vantrel {
namespace {

// Carries the preferences between the dialog's UTF-8 controls and the Windows-1252 settings, edits
// the pick lists in memory and saves the whole. ControlsFromSettings fills the controls.
// SavePreferences goes the other way: ApplyPreferences checks and converts the values, the
// settings file is written, and then each PickListEditor writes its list. The first failure ends
// the save, so the files after it are not touched.
constexpr const char* kNoRestart = "\r\n\r\nVantrel does not restart, so that the changes are not lost: mend the cause "
                                   "and press Save again, or leave without saving.";

// A text for a fixed-width field: Windows-1252 bytes, or an error naming the
// character that has no place there.
Result<std::string> FieldText(std::string_view utf8, const std::string& what) {
  std::string bad;
  std::optional<std::string> ansi = Utf8ToAnsi(utf8, &bad);
  if (!ansi) return {{}, Status::Error(what + " holds the character \"" + bad + "\", which cannot be stored.")};
  return {std::move(*ansi), Status::Ok()};
}

// The first character of a UTF-8 text (empty when the text is).
std::string_view FirstCharacter(std::string_view utf8) {
  if (utf8.empty()) return {};
  char32_t cp = 0;
  const size_t n = Utf8Sequence(utf8, 0, cp);
  // A sequence length of 0 falls back to one byte, so a text that is not empty never yields an
  // empty piece.
  return utf8.substr(0, n ? n : 1);
}

void Tell(Prompts& prompts, const Status& status, const char* tail = "") {
  // A status already told to the user is not shown a second time.
  if (!status.told()) prompts.inform(status.message() + tail, Icon::Exclamation);
}

}  // namespace

std::optional<size_t> AnsiLength(std::string_view utf8) {
  std::optional<std::string> ansi = Utf8ToAnsi(utf8);
  if (!ansi) return std::nullopt;
  return ansi->size();
}

// The password members keep their defaults. With password_typed false, ApplyPreferences does not
// take the empty box for a new password.
PreferenceControls ControlsFromSettings(const Settings& s) {
  PreferenceControls c;
  c.title_caption = AnsiToUtf8(s.TitleCaption.trimmed());
  c.artist_caption = AnsiToUtf8(s.ArtistCaption.trimmed());
  c.hide_personal_rating = s.HidePersonalRatingField;
  c.hide_rated = s.HideRatedField;
  c.auto_sort_on_header_change = s.AutoSortOnHeaderChange;
  c.auto_sort_on_build = s.AutoSortOnBuild;
  c.currency = AnsiToUtf8(s.CurrencySymbol.trimmed());
  c.reset_on_list_return = s.ResetOnListReturn;
  c.reset_after_search_list = s.ResetAfterSearchList;
  c.reset_on_library_open = s.ResetOnLibraryOpen;
  c.view_mode_may_lend = s.ViewModeMayLend;
  c.network_mode = s.NetworkMode;
  c.password_at_startup = s.PasswordAtStartup;
  c.password_for_edit = s.PasswordForEdit;
  c.default_library = AnsiToUtf8(s.DefaultLibrary.trimmed());
  return c;
}

Status ApplyPreferences(const PreferenceControls& c, Settings& settings) {
  // Everything is checked on a copy, so a refused text changes nothing.
  Settings next = settings;
  if (c.password_typed) {
    Result<std::string> pw = FieldText(c.password, "The master password");
    if (!pw.status) return pw.status;
    if (pw.outcome.size() > static_cast<size_t>(kPasswordMaxLength))
      return Status::Error("The master password may have at most " + std::to_string(kPasswordMaxLength) +
                           " characters.");
    // Set on the copy before the two password switches are settled below, because
    // HasMasterPassword must already see a password typed in this same save.
    if (Status s = SetMasterPassword(next, pw.outcome); !s) return s;
  }
  Result<std::string> library = FieldText(Trim(c.default_library), "The default library's path");
  if (!library.status) return library.status;
  if (library.outcome.size() > decltype(next.DefaultLibrary)::kWidth)
    return Status::Error("The default library's path is longer than the " +
                         std::to_string(decltype(next.DefaultLibrary)::kWidth) + " characters that can be kept.");
  next.DefaultLibrary.set(library.outcome);

  next.ResetOnListReturn = c.reset_on_list_return;
  next.ResetAfterSearchList = c.reset_after_search_list;
  next.ResetOnLibraryOpen = c.reset_on_library_open;
  next.ViewModeMayLend = c.view_mode_may_lend;
  next.PasswordAtStartup = c.password_at_startup;
  next.PasswordForEdit = c.password_for_edit;
  // Without a master password there is nothing to ask for, so both switches go off whatever the
  // controls say.
  if (!HasMasterPassword(next)) next.PasswordAtStartup = next.PasswordForEdit = false;
  // A password that nothing asks for is not kept.
  if (!next.PasswordAtStartup && !c.password_for_edit) {
    if (Status s = SetMasterPassword(next, ""); !s) return s;
  }

  next.NetworkMode = c.network_mode;
  // Only the first character is kept: "kr" becomes "k", and "€" goes from three UTF-8 bytes to one
  // stored byte. An empty box passes as an empty symbol.
  Result<std::string> currency = FieldText(FirstCharacter(c.currency), "The currency symbol");
  if (!currency.status) return currency.status;
  next.CurrencySymbol.set(currency.outcome);
  next.AutoSortOnBuild = c.auto_sort_on_build;
  next.AutoSortOnHeaderChange = c.auto_sort_on_header_change;
  Result<std::string> title = FieldText(c.title_caption, "The name for the TITLE field");
  if (!title.status) return title.status;
  Result<std::string> artist = FieldText(c.artist_caption, "The name for the ARTIST field");
  if (!artist.status) return artist.status;
  next.TitleCaption.set(title.outcome);  // cut to the 15 characters of the field
  next.ArtistCaption.set(artist.outcome);
  next.HideRatedField = c.hide_rated;
  next.HidePersonalRatingField = c.hide_personal_rating;
  // The only write to the caller's object, after the last check that can fail. A new check belongs
  // above this line, or a refused text would leave the settings half changed.
  settings = next;
  return Status::Ok();
}

Result<std::string> DefaultLibraryText(const std::filesystem::path& chosen,
                                       const std::filesystem::path& working_folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both paths have links and ".." resolved, so that two spellings of one folder compare equal.
  // The weak form also accepts a path whose last parts do not exist.
  fs::path base = fs::weakly_canonical(fs::absolute(working_folder, ec), ec);
  fs::path file = fs::weakly_canonical(fs::absolute(chosen, ec), ec);
  if (ec) file = fs::absolute(chosen).lexically_normal();
  // With the working folder /home/me/work, the file /home/me/work/discs/A.ZOR gives discs/A.ZOR
  // and is kept so. /home/me/other/A.ZOR gives ../other/A.ZOR, whose first part is "..", so the
  // full path is taken.
  fs::path relative = file.lexically_relative(base);
  // Start-up opens a relative DefaultLibrary in the working folder, so a file
  // there is kept in the short form.
  bool under = !relative.empty() && relative.is_relative() && *relative.begin() != "..";
  std::string text = under ? relative.generic_string() : file.string();
  Result<std::string> ansi = FieldText(text, "The path " + text);
  if (!ansi.status)
    return {{}, Status::Error(ansi.status.message() + "  Choose a library whose path has no such character.")};
  constexpr size_t width = decltype(Settings{}.DefaultLibrary)::kWidth;
  // Measured in stored bytes, not in UTF-8 bytes, so an accented letter counts as one.
  if (ansi.outcome.size() > width)
    return {{},
            Status::Error("The path " + text + " is longer than the " + std::to_string(width) +
                          " characters kept for the default library.  Choose a library in the working folder "
                          "or one with a shorter path.")};
  // Returns the UTF-8 text, since the conversion above served only as a check. ApplyPreferences
  // converts again when the control is saved.
  return {text, Status::Ok()};
}

PickListEditor::PickListEditor(PickList which, std::filesystem::path folder)
    : which_(which), folder_(std::move(folder)) {}

size_t PickListEditor::limit() const {
  return which_ == PickList::MediaTypes ? kMediaTypeMaxLength : kCategoryMaxLength;
}

std::filesystem::path PickListEditor::file() const {
  return folder_ / (which_ == PickList::MediaTypes ? kMediaListFileName : kCategoryListFileName);
}

// Sorts whatever order comes in. Indexes given to Delete refer to this sorted order, so they go
// stale after each change to the list.
void PickListEditor::set_entries(std::vector<std::string> ansi) {
  entries_ = std::move(ansi);
  SortListEntries(entries_);
}

Status PickListEditor::Reload() {
  ListLoad load = ReadListFile(file());
  // On a failed read the entries in memory stay as they were.
  if (!load.status) return load.status;
  set_entries(std::move(load.entries));
  return Status::Ok();
}

bool PickListEditor::Add(Prompts& prompts) {
  const bool media = which_ == PickList::MediaTypes;
  const std::string prompt = std::string(media ? "Enter the name of the MEDIA TYPE that you wish to add."
                                               : "Enter the name of the CATEGORY that you wish to add.") +
                             "\r\n\r\n(Maximum of " + std::to_string(limit()) + " characters)";
  for (;;) {
    std::string answer = prompts.input(prompt, media ? "ADD Media Type" : "ADD Category", "");
    // A blank answer is the way out of the loop. It must be tested first: when the program ends
    // unattended, every question returns nothing typed, and asking again would never stop.
    if (Trim(answer).empty()) return false;
    Result<std::string> ansi = FieldText(answer, "The entry");
    if (!ansi.status) {
      prompts.inform(ansi.status.message() + "  Type it without that character.", Icon::Exclamation);
      continue;
    }
    // The limit counts stored characters (the euro sign is one), not UTF-8 bytes.
    if (Trim(ansi.outcome).size() > limit()) {
      prompts.inform(kTooLong);
      continue;
    }
    // Changes memory only; the list file keeps its old content until Save.
    entries_.push_back(std::move(ansi.outcome));
    SortListEntries(entries_);
    return true;
  }
}

bool PickListEditor::Delete(size_t index, Prompts& prompts) {
  // An index outside the list, such as that of an empty selection, is ignored without a message.
  if (index >= entries_.size()) return false;
  if (entries_.size() <= 1) {
    prompts.inform(kCantDeleteLast);
    return false;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

Result<bool> PickListEditor::RestoreDefaults(Prompts& prompts, FileOps& ops) {
  // Unlike Add and Delete, a confirmed restore writes the file at once, so a later Reload brings
  // back the built-in list and not the earlier one.
  if (!prompts.confirm_destructive(kRestoreListConfirm)) return {false, Status::Ok()};
  Status written =
      which_ == PickList::MediaTypes ? WriteDefaultMediaTypeList(folder_, ops) : WriteDefaultCategoryList(folder_, ops);
  if (!written) return {false, written};
  // The outcome is true as soon as the file is written, even if reading it back fails, so callers
  // need to look at the status too.
  return {true, Reload()};
}

Status PickListEditor::Save(FileOps& ops) const { return SaveList(file(), entries_, ops); }

bool SavePreferences(const PreferenceControls& controls, Settings& settings, const PickListEditor& media,
                     const PickListEditor& categories, const std::filesystem::path& folder, Prompts& prompts,
                     FileOps& ops) {
  // Needed for a failed write only: ApplyPreferences leaves the settings alone when it refuses a
  // value.
  const Settings before = settings;
  if (Status s = ApplyPreferences(controls, settings); !s) {
    Tell(prompts, s);
    return false;
  }
  if (Status s = SaveSettings(settings, folder, ops); !s) {
    // In memory and on disk the settings stay the same until a Save succeeds.
    settings = before;
    Tell(prompts, s, kNoRestart);
    return false;
  }
  // The new settings are now on disk and stay in force if a list fails to save. Pressing Save
  // again writes the settings and both lists anew.
  for (const PickListEditor* list : {&media, &categories}) {
    if (Status s = list->Save(ops); !s) {
      Tell(prompts, s, kNoRestart);
      return false;
    }
  }
  return true;
}

}  // namespace vantrel
