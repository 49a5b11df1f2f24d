// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/settings_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "storage/item_record.h"
#include "storage/pick_lists.h"
#include "storage/safe_file.h"

namespace vantrel {
namespace {

std::filesystem::path SettingsPath(const std::filesystem::path& dir) { return dir / kSettingsFileName; }

// The format version in record 1 of the default library; 0 when there is no
// such file or it holds no whole record. The file is only read, never created.
double DefaultLibraryVersion(const Settings& settings, const std::filesystem::path& dir) {
  std::filesystem::path name(std::string(settings.DefaultLibrary.trimmed()));
  if (name.empty()) return 0;
  const std::filesystem::path path = name.is_absolute() ? name : dir / name;
  std::string bytes;
  if (ReadFileStart(path, ItemRecord::kSize, bytes).outcome != ReadOutcome::Ok) return 0;
  if (bytes.size() < ItemRecord::kSize) return 0;
  return NumericValue(std::string_view(bytes).substr(item_offset::FormatVersion, 5));
}

template <size_t N>
Status ConvertOldList(int16_t mode, const std::array<FixedText<N>, 11>& old, const std::filesystem::path& file) {
  if (mode != 1 && mode != 2) return Status::Ok();
  std::vector<std::string> entries;
  for (size_t k = 1; k <= 10; ++k)
    if (!old[k].trimmed().empty()) entries.emplace_back(old[k].trimmed());
  // No entries would leave an empty list, which nothing can use; the list file
  // then keeps what it holds.
  if (entries.empty()) return Status::Ok();
  return WriteListFile(file, entries);
}

}  // namespace

Status SettingsFileBytes(const Settings& settings, std::string& out) {
  Settings copy = settings;
  if (Status s = ProtectMasterPassword(copy); !s) return s;
  out.assign(Settings::kSize, '\0');
  copy.Encode(reinterpret_cast<uint8_t*>(out.data()));
  return Status::Ok();
}

Status SaveSettings(const Settings& settings, const std::filesystem::path& dir, FileOps& ops) {
  const std::filesystem::path path = SettingsPath(dir);
  std::string bytes;
  if (Status s = SettingsFileBytes(settings, bytes); !s)
    return Status::Error("Could not save the settings file " + path.string() + ": " + s.message());
  if (Status s = ReplaceFileContents(path, bytes, ops); !s)
    return Status::Error("Could not save the settings. " + s.message());
  return Status::Ok();
}

Status LoadSettings(Settings& settings, const std::filesystem::path& dir, FileOps& ops) {
  const std::filesystem::path path = SettingsPath(dir);
  std::string bytes;
  // One byte past the record tells a longer file from one holding the record alone.
  if (Result<ReadOutcome> read = ReadFileStart(path, Settings::kSize + 1, bytes); read.outcome == ReadOutcome::Error) {
    // Left as it is: it may be readable again next time.
    settings = Settings();
    return read.status;
  }
  settings = Settings();
  if (bytes.size() > 1)
    settings.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), std::min(bytes.size(), Settings::kSize));

  Status result = ProtectMasterPassword(settings);
  // The record goes back so that the file holds it whole; a file holding
  // exactly that already is left alone (each start would flush a rewrite).
  std::string record;
  const bool unchanged = SettingsFileBytes(settings, record) && record == bytes;
  if (!unchanged) {
    if (Status s = SaveSettings(settings, dir, ops); !s && result) result = s;
  }
  if (settings.SettingsVersion != kSettingsVersion) {
    if (Status s = UpgradeSettings(settings, dir); !s && result) result = s;
  }
  return result;
}

Status UpgradeSettings(Settings& s, const std::filesystem::path& dir) {
  double v = s.SettingsVersion;
  // Versions before 1 did not store their number; the library they wrote tells it.
  if (v < 1) v = DefaultLibraryVersion(s, dir);
  if (v < 4) {
    s.MasterPassword.fill(' ');
    s.PasswordAtStartup = false;
    s.PasswordForEdit = false;
  }
  if (v < 4.1) {
    for (size_t k = 0; k <= 9; ++k) s.OldCategories[k].clear();
    s.OldCategoryListMode = 0;
    if (s.OldMediaListMode != 0) s.OldMediaListMode = 1;
  }
  if (v < 4.11) s.NetworkMode = false;
  if (v == 5) {
    // Version 5 already kept its lists in the list files: leave them alone.
    s.OldMediaListMode = 0;
    s.OldCategoryListMode = 0;
  }
  if (v < 5.2) {
    s.PopupHelp = true;
    s.ReuseMediaType = true;
    s.ReuseCategory = false;
    s.ReuseLocation = false;
    s.CurrencySymbol.set("$");
    s.AutoSortOnBuild = false;
    s.AutoSortOnHeaderChange = false;
    s.TitleCaption.set("Title");
    s.ArtistCaption.set("Artist(s)");
    s.HideRatedField = false;
    s.HidePersonalRatingField = false;
    s.SetDefaultListHeaders();
    // A failure here stops before the version is stamped, so the next start
    // converts the old lists again.
    if (Status st = ConvertOldList(s.OldMediaListMode, s.OldMediaTypes, dir / kMediaListFileName); !st) return st;
    if (Status st = ConvertOldList(s.OldCategoryListMode, s.OldCategories, dir / kCategoryListFileName); !st) return st;
  }
  s.SettingsVersion = kSettingsVersion;
  return SaveSettings(s, dir);
}

}  // namespace vantrel
