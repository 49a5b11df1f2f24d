// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <algorithm>

#include "app/sample_library.h"
#include "common/ansi_text.h"
#include "storage/format_update.h"
#include "storage/master_password.h"
#include "storage/pick_lists.h"
#include "storage/safe_file.h"
#include "storage/settings_file.h"

namespace vantrel {

// Carries out the windowless part of start-up, with the Settings and Library objects passed from
// step to step. PrepareStartupFiles has to come first, because it loads the settings that the
// password question and OpenStartupLibrary read. LibraryNeedsUpdate in turn needs the library that
// OpenStartupLibrary opened. Problems are told through Prompts where start-up can go on, and
// returned as a Status where it cannot.
void PrepareStartupFiles(const std::filesystem::path& dir, Settings& settings, Prompts& prompts) {
  RemoveStaleTemporaries(dir, ProcessAlive);
  if (Status s = EnsureListFiles(dir); !s) prompts.inform(s.message(), Icon::Exclamation);
  if (Status s = LoadSettings(settings, dir); !s) prompts.inform(s.message(), Icon::Exclamation);
}

bool StartupPasswordPasses(const Settings& settings, Prompts& prompts) {
  if (!settings.PasswordAtStartup) return true;
  std::string answer = prompts.password("MASTER Password?", kProgramTitle);
  // The answer arrives in UTF-8 and the check takes ANSI. An answer with no ANSI form gives no
  // value here and counts as wrong.
  auto ansi = Utf8ToAnsi(answer);
  if (ansi && CheckMasterPassword(settings, *ansi)) return true;
  prompts.inform(kWrongStartupPassword);
  return false;
}

namespace {

// Leaves a library with a complete first record alone and writes one into an empty file. `created`
// is true only after that write succeeded, which is what later allows the samples to be copied.
Status WriteFirstRecordIfEmpty(Library& library, bool& created) {
  created = false;
  ItemRecord first;
  ReadResult r = library.ReadRecord(1, first);
  if (r == ReadResult::Error) return library.ReadFailure();
  const int64_t length = library.FileLength();
  if (r == ReadResult::Ok && length >= static_cast<int64_t>(ItemRecord::kSize)) return Status::Ok();
  // Only a new (empty) file becomes a library; a file with something else in it is
  // not overwritten.
  if (length > 2)
    return Status::Error("The file " + library.LibraryPath() +
                         " is not a library: it is shorter than one record.  It has been left as it is.");
  first = library.blank_record();
  first.RecordCount = 1;
  first.EditLock = kFalse;
  first.FormatVersion.set(kProgramVersion);
  first.Notes.set(kDefaultLibraryNote);
  if (Status s = library.WriteHeaderRecord(first); !s) return s;
  // Keeps the count in memory equal to the RecordCount of 1 just written to the file.
  library.set_record_count(1);
  created = true;
  return Status::Ok();
}

Status OpenAndPrepare(const std::string& path, Library& library, bool& created) {
  if (Status s = library.OpenLibraryFile(path); !s) return s;
  if (Status s = WriteFirstRecordIfEmpty(library, created); !s) {
    // Closed again so that the caller can try another path with the same Library object.
    library.Close();
    return s;
  }
  // Rewrites of the library leave their temporaries beside it.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent path, which stands for the current folder.
  RemoveStaleTemporaries(folder.empty() ? "." : folder, ProcessAlive);
  return Status::Ok();
}

}  // namespace

namespace {

// A default library created just now in the working folder is a first start:
// the SAMPLES library its first record speaks of goes beside it.
void PlaceSamplesForNewLibrary(const std::filesystem::path& dir, const std::filesystem::path& library,
                               const std::filesystem::path& samples, Prompts& prompts) {
  std::error_code ec;
  // Compares the folders themselves, not their spelling, so "." and its absolute path match. If
  // the comparison fails, equivalent returns false and nothing is copied.
  if (samples.empty() ||
      !std::filesystem::equivalent(library.parent_path().empty() ? "." : library.parent_path(), dir, ec))
    return;
  if (Status s = PlaceSampleLibrary(dir, samples); !s) prompts.inform(s.message(), Icon::Exclamation);
}

}  // namespace

Status OpenStartupLibrary(const std::filesystem::path& dir, const Settings& settings, Library& library,
                          Prompts& prompts, const std::filesystem::path& samples) {
  std::filesystem::path wanted = AnsiToUtf8(settings.DefaultLibrary.trimmed());
  if (wanted.empty()) wanted = kFallbackLibrary;
  if (wanted.is_relative()) wanted = dir / wanted;
  bool created = false;
  Status s = OpenAndPrepare(wanted.string(), library, created);
  if (s) {
    if (created) PlaceSamplesForNewLibrary(dir, wanted, samples, prompts);
    return s;
  }
  std::filesystem::path fallback = dir / kFallbackLibrary;
  // When the wanted path already is the fallback, a second try would meet the same file, so the
  // first error is returned. weakly_canonical also accepts paths whose last parts do not exist.
  if (std::filesystem::weakly_canonical(fallback) == std::filesystem::weakly_canonical(wanted)) return s;
  prompts.inform(s.message() + "\r\n\r\nVantrel opens " + std::string(kFallbackLibrary) +
                     " in the working directory instead.  The default library stays set to " +
                     AnsiToUtf8(settings.DefaultLibrary.trimmed()) + " until you change it in the preferences.",
                 Icon::Exclamation);
  // Replaces the first error, which the user has been told already; the caller sees only how the
  // fallback went.
  s = OpenAndPrepare(fallback.string(), library, created);
  if (s && created) PlaceSamplesForNewLibrary(dir, fallback, samples, prompts);
  return s;
}

PickLists MakePickLists(const std::vector<std::string>& media_types, const std::vector<std::string>& categories) {
  // Takes its vector by value, so the caller's lists keep their order.
  auto sorted = [](std::vector<std::string> v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareNoCase(a, b) < 0; });
    return v;
  };
  PickLists p;
  p.media_types = sorted(media_types);
  p.categories = sorted(categories);
  p.rated = {"N/A", "G", "PG", "PG-13", "R", "NC-17", "X", "XXX"};
  return p;
}

bool LibraryNeedsUpdate(Library& library) {
  ItemRecord first;
  // A first record that cannot be read counts as needing no update.
  if (library.ReadRecord(1, first) != ReadResult::Ok) return false;
  return NeedsFormatUpdate(first);
}

}  // namespace vantrel
