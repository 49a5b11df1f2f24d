// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of start-up that need no window: list files, settings, the master
// password, and the default library with its first record.
#include <filesystem>
#include <string>

#include "common/prompts.h"
#include "common/status.h"
#include "search/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr const char* kDefaultLibraryNote =
    "DEFAULT library of records is empty.  Try loading the SAMPLES library if you want to see how ZOR "
    "performs. if you want to begin entering your own records, just 'KILL' this record and begin.";
inline constexpr const char* kFallbackLibrary = "RECORDS.ZOR";
inline constexpr const char* kWrongStartupPassword = "SORRY...That's not it!";

// Temporaries that this host's dead processes left in `dir` removed, list files
// created from the built-in lists when missing or empty, then the settings
// loaded (and upgraded). Failures are told to the user; start-up goes on
// with what it has.
void PrepareStartupFiles(const std::filesystem::path& dir, Settings& settings, Prompts& prompts);

// The start-up password question, when the settings ask for it. False when the
// answer is wrong (the user has been told) and the program must end.
bool StartupPasswordPasses(const Settings& settings, Prompts& prompts);

// Opens DefaultLibrary (trimmed; relative to `dir` unless absolute). When that
// path cannot be opened the user is told and RECORDS.ZOR in `dir` is opened
// instead; DefaultLibrary keeps its value. A new or empty file gets the first
// record with its note; when that file lies in `dir`, the sample library
// `samples` (if given and present) is copied beside it as SAMPLES.ZOR. An error
// only when no library at all can be opened.
Status OpenStartupLibrary(const std::filesystem::path& dir, const Settings& settings, Library& library,
                          Prompts& prompts, const std::filesystem::path& samples = {});

// The combo boxes' lists: media types and categories as loaded, sorted without
// regard to letter case (ties keep their order), and the industry ratings.
PickLists MakePickLists(const std::vector<std::string>& media_types, const std::vector<std::string>& categories);

// Whether record 1 was written by an older version (format update needed).
bool LibraryNeedsUpdate(Library& library);

}  // namespace vantrel
