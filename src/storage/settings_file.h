// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading, writing and upgrading ZOR.CFG, the settings file in the working folder.
#include <filesystem>

#include "common/status.h"
#include "storage/master_password.h"
#include "storage/output_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr double kSettingsVersion = 5.2;

// Start-up: reads dir/ZOR.CFG into `settings` (defaults when the file is missing
// or holds at most 1 byte; a shorter record keeps the defaults for the fields it
// lacks; bytes past the record are ignored), writes the record back so the file
// exists and is exactly one record long, and upgrades a record written by
// another version. A readable password from an earlier version is protected.
Status LoadSettings(Settings& settings, const std::filesystem::path& dir, FileOps& ops = SystemFileOps());

// Replaces dir/ZOR.CFG with the record; the password is written only in
// protected form.
Status SaveSettings(const Settings& settings, const std::filesystem::path& dir, FileOps& ops = SystemFileOps());

// Brings a record written by an older version up to this one (lists of old
// versions go into the list files in `dir`) and saves it.
Status UpgradeSettings(Settings& settings, const std::filesystem::path& dir);

// The exact bytes SaveSettings writes.
Status SettingsFileBytes(const Settings& settings, std::string& out);

}  // namespace vantrel
