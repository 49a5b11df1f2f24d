// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IMPORT from the data files of two older cataloguing programs: SONGBASE.DAT or
// MYMUSIC.DAT (music, 450-byte records) and VCRBASE.DAT or MYVIDEOS.DAT (video
// tapes, 340-byte records). Files of fixed-length records without a header,
// Windows-1252 text at fixed byte positions; each record becomes one item record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/output_file.h"

namespace vantrel {

enum class ProgramFile { Music, Video };

inline constexpr const char* kProgramFileNotAChoiceText = "Chosen file is not one of the possible choices.";
inline constexpr const char* kVideoMediaType = "Video Tape";

// What tells the two commands apart.
struct ProgramFileLayout {
  const char* menu_caption;  // the IMPORT from item
  const char* dialog_title;
  const char* dialog_filter;         // both letter cases: the old files were named in capitals
  std::array<const char*, 2> names;  // accepted ends of the file name, compared ignoring case
  size_t record_size;
  const char* completion;
};

const ProgramFileLayout& LayoutOf(ProgramFile kind);

// A text at 1-based byte `first` of `record`, `width` bytes: control bytes (NUL
// padding included) read as blanks, trailing blanks removed.
std::string ProgramFileText(std::string_view record, size_t first, size_t width);

// Sets the mapped fields of `item` from one source record of exactly the
// layout's record size; the other fields are left as they are.
void ConvertProgramRecord(ProgramFile kind, std::string_view record, ItemRecord& item);

// The record every source record starts from: the library's blank record with
// no borrower (and, for the video file, the media type "Video Tape").
ItemRecord ProgramImportBase(ProgramFile kind, const ItemRecord& blank);

// Reads a source file record by record, a block of records per system call.
// A last record cut short by the end of the file comes with its missing bytes
// as blanks, and `short_bytes()` then says how many were missing.
class ProgramFileReader {
 public:
  ProgramFileReader(const std::filesystem::path& path, size_t record_size);
  ~ProgramFileReader();
  ProgramFileReader(const ProgramFileReader&) = delete;
  ProgramFileReader& operator=(const ProgramFileReader&) = delete;

  Status Open();
  // The file's length when opened, and the records it makes (a partial last one counted).
  int64_t length() const { return length_; }
  int32_t expected_records() const;
  // The next record in `record` (record_size bytes), false at the end of the file.
  Result<bool> Next(std::string_view& record);
  // Bytes the last record read lacked (0 for a whole record).
  size_t short_bytes() const { return short_bytes_; }
  // 1-based position of the next record's first byte.
  int64_t position() const { return position_ + 1; }

 private:
  Status Fill();

  std::filesystem::path path_;
  size_t size_;
  int fd_ = -1;
  int64_t length_ = 0;
  int64_t position_ = 0;  // bytes handed out so far
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  size_t short_bytes_ = 0;
  std::string last_;
};

// What an import came to.
struct ProgramImportCount {
  int32_t imported = 0;
  int64_t file_length = 0;
  // Bytes the last record lacked when the file's length is not a whole number
  // of records (they were read as blanks).
  size_t short_bytes = 0;
};

// The checks before anything is asked, for the menu items and the tool alike:
// the file's name ends in one of the layout's (in any letter case), and the
// file is there with at least 2 bytes. The message to show (stop icon), or empty.
std::string CheckProgramFile(ProgramFile kind, const std::filesystem::path& source);

// Reads the whole source into a rewrite of the library and puts it in place of
// the library only once every record has gone in: a read error, a cancel, a
// full disk or a kill before that leaves the library as it was. The library's
// records become the source's records, record 1 current.
Result<ProgramImportCount> ImportProgramFile(ProgramFile kind, const std::filesystem::path& source, Library& library,
                                             Progress& progress, FileOps& ops = SystemFileOps());

// For a file whose length is not a whole number of records, the sentence
// that says so; empty otherwise.
std::string ProgramFileCutShortText(ProgramFile kind, const ProgramImportCount& count);
// The completion message; a file cut short is said so.
std::string ProgramImportReport(ProgramFile kind, const ProgramImportCount& count);

enum class ProgramImportResult { Cancelled, Refused, Declined, Imported, Failed };

// The menu item: the open dialog, the checks, the overwrite warning, the
// import and its message. `imported` runs once the new records are in place,
// before the completion message (the window forgets its record list and shows
// record 1 there).
ProgramImportResult ImportProgramFileCommand(ProgramFile kind, Library& library, Prompts& prompts, Progress& progress,
                                             const std::function<void()>& imported = {},
                                             FileOps& ops = SystemFileOps());

}  // namespace vantrel
