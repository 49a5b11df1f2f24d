// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the imports share: the file checks before anything is asked, the
// overwrite question, and the writer that stages the converted records beside
// the library and puts them in its place only when the whole file has gone in.
// A refusal, a cancel, a full disk or a kill before that leaves the library
// byte for byte as it was.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/library_rewrite.h"
#include "storage/output_file.h"

namespace vantrel {

inline constexpr const char* kImportFileMissingText = "Chosen file does not exist.";
inline constexpr const char* kImportOverwriteText =
    "WARNING - IMPORT process will overwrite the currently open library.  If you want to IMPORT to a new "
    "library file, hit CANCEL and create a new library file, then IMPORT.  ARE YOU SURE you want to proceed?";
inline constexpr const char* kImportNeedsLibraryAlone =
    "Another station has this library open.  Importing replaces the whole file, so it needs the library to "
    "itself: close it on the other stations first.";
inline constexpr const char* kImportCancelledText = "Import cancelled.  The library is as it was.";
inline constexpr const char* kImportNothingText = "The file holds no records to import.  The library is as it was.";
inline constexpr const char* kImportingCaption = "Importing...";

// Whether the path's name ends in one of `extensions` (".TXT"), in any letter case.
bool HasExtensionNoCase(const std::filesystem::path& path, std::initializer_list<std::string_view> extensions);
// Whether the path's file name ends in `ending`, in any letter case: "MYMUSIC.DAT"
// takes mymusic.dat and OLDMYMUSIC.DAT, not MUSIC.DAT or MYMUSIC.DAT.1.
bool FileNameEndsInNoCase(const std::filesystem::path& path, std::string_view ending);
// ASCII letters compared without their case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// A file an import can read: a regular file of at least 2 bytes. Only looks;
// nothing is created.
bool ImportFileExists(const std::filesystem::path& path);

// The overwrite warning, asked only when the library holds more than one
// record; No (the default) ends the command. True to go on.
bool ConfirmImportOverwrite(const Library& library, Prompts& prompts);

// Takes the converted records one by one into a library rewrite, holding the
// library to itself for the whole import, and commits them only at the end.
// The busy caption names each record: `record_caption` + its number text.
class ImportWriter {
 public:
  explicit ImportWriter(Library& library, Progress& progress, FileOps& ops = SystemFileOps());
  ImportWriter(const ImportWriter&) = delete;
  ImportWriter& operator=(const ImportWriter&) = delete;
  ~ImportWriter();  // nothing committed is nothing changed

  // Refuses while another station has the library open, or when it cannot be
  // written; opens the busy window with `caption`. `expected` records, when
  // known beforehand, drive the gauge.
  Status Begin(const std::string& caption = kImportingCaption, int32_t expected = 0,
               std::string record_caption = "Importing record # ");
  // Stages the next record (record 1, 2, ...). A failed write or a cancel
  // asked for through the progress leaves the rewrite aborted.
  Status Put(const ItemRecord& record);
  // Puts the staged file in place of the library with the new count and
  // record 1 current. Refused when nothing was put.
  Status Commit();
  // Drops everything staged; the library stays as it was.
  void Abort();

  int32_t count() const { return count_; }

 private:
  Library& library_;
  Progress& progress_;
  FileOps& ops_;
  std::optional<ExclusiveUse> alone_;
  std::optional<LibraryRewrite> rewrite_;
  bool busy_shown_ = false;
  int32_t expected_ = 0;
  int32_t count_ = 0;
  std::string record_caption_;
};

}  // namespace vantrel
