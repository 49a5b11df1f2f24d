// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the preferences dialog does, without its window: the controls' values
// to and from the settings, the default-library path rule, the pick-list edits
// and Save up to the restart.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/prompts.h"
#include "common/status.h"
#include "storage/output_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr const char* kCurrentPasswordPrompt = "current password?\r\n(ENTER for NONE)";
inline constexpr const char* kWrongPassword = "Wrong Password";
inline constexpr const char* kTooLong = "Too Long... Try Again";
inline constexpr const char* kCantDeleteLast = "Can't delete the last item";
inline constexpr const char* kRestoreListConfirm =
    "ARE YOU SURE?\r\n\r\nOnce done, there is no option for restoring the previous list";
inline constexpr const char* kDefaultLibraryDialogTitle = "DEFAULT Library at Startup";
inline constexpr const char* kLibraryFilter = "ZOR Library Files|*.ZOR";
inline constexpr size_t kCaptionWidth = 15;

// Windows-1252 characters in a UTF-8 text (the euro sign counts one), or none
// when some character has no Windows-1252 form.
std::optional<size_t> AnsiLength(std::string_view utf8);

// The Options page as the user left it; texts in UTF-8.
struct PreferenceControls {
  std::string title_caption;
  std::string artist_caption;
  bool hide_personal_rating = false;
  bool hide_rated = false;
  bool auto_sort_on_header_change = false;
  bool auto_sort_on_build = false;
  std::string currency;
  bool reset_on_list_return = false;
  bool reset_after_search_list = false;
  bool reset_on_library_open = false;
  bool view_mode_may_lend = false;
  bool network_mode = false;
  bool password_at_startup = false;
  bool password_for_edit = false;
  // The new master password counts only when typed into the unlocked box.
  bool password_typed = false;
  std::string password;
  std::string default_library;  // as DFCHK shows it
};

// What the controls show when the dialog is shown (the password is never put
// back into its box).
PreferenceControls ControlsFromSettings(const Settings& settings);

// Save steps 1 to 5: the settings from the controls. A text that cannot be
// stored (a character outside Windows-1252, a password or default library
// longer than its field) is an error and leaves the settings as they were.
Status ApplyPreferences(const PreferenceControls& controls, Settings& settings);

// The text to keep as DefaultLibrary for a chosen file: relative to the working
// folder when the file lies under it, the full path otherwise. An error (with
// the message) when that does not fit the 50 characters or holds a character
// Windows-1252 cannot hold: a cut path would open another file at start-up.
Result<std::string> DefaultLibraryText(const std::filesystem::path& chosen,
                                       const std::filesystem::path& working_folder);

enum class PickList { MediaTypes, Categories };

// One list box of the dialog: its entries (Windows-1252, sorted) and the
// edits its buttons make (add, delete, restore the defaults, undo), saved to
// its list file.
class PickListEditor {
 public:
  PickListEditor(PickList which, std::filesystem::path folder);

  const std::vector<std::string>& entries() const { return entries_; }
  void set_entries(std::vector<std::string> ansi);
  PickList which() const { return which_; }
  size_t limit() const;

  // Reloads the list from its file (Undo Changes, leaving without saving).
  Status Reload();
  // Asks for a new entry until it fits or is blank. True when one was added.
  bool Add(Prompts& prompts);
  // Removes entry `index` unless it is the last one (the user is told).
  bool Delete(size_t index, Prompts& prompts);
  // After "ARE YOU SURE?": the built-in list written to the file and reloaded.
  // Outcome true when restored.
  Result<bool> RestoreDefaults(Prompts& prompts, FileOps& ops = SystemFileOps());
  // The file replaced by the entries in sorted order.
  Status Save(FileOps& ops = SystemFileOps()) const;

 private:
  std::filesystem::path file() const;

  PickList which_;
  std::filesystem::path folder_;
  std::vector<std::string> entries_;
};

// Save steps 1 to 7: settings applied and saved, then both list files. False
// when something could not be stored or written (the user has been told; the
// settings object is as it was when ZOR.CFG could not be written): no restart.
bool SavePreferences(const PreferenceControls& controls, Settings& settings, const PickListEditor& media,
                     const PickListEditor& categories, const std::filesystem::path& folder, Prompts& prompts,
                     FileOps& ops = SystemFileOps());

}  // namespace vantrel
