// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/library_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <vector>

#include "storage/item_record.h"
#include "storage/plain_file.h"
#include "storage/safe_file.h"

namespace vantrel {

namespace {

struct Found {
  bool exists = false;
  bool folder = false;
  int64_t size = 0;
};

// What is at `path` now, through symbolic links.
Found Look(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_size)};
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string NotALibraryText(const std::string& path) {
  return "The file " + path + " is not a library: it is shorter than one record.";
}

std::string FolderText(const std::string& path) { return path + " is a folder, not a library file."; }

FileDialogRequest LibraryDialog(const char* title, bool save) {
  FileDialogRequest r;
  r.title = title;
  r.filter = kLibraryFilter;
  r.default_extension = kLibraryExtension;
  r.save = save;
  return r;
}

// The checks of a file that must be a library already (OPEN, MERGE); the user
// is told why when it is not.
bool ExistingLibraryChecks(const std::string& path, Prompts& prompts) {
  if (!HasLibraryExtension(path)) {
    prompts.inform(kNotZorFile, Icon::Stop);
    return false;
  }
  Found f = Look(path);
  if (!f.exists || (!f.folder && f.size < 2)) {
    prompts.inform(kFileMissing, Icon::Stop);
    return false;
  }
  if (f.folder) {
    prompts.inform(FolderText(path), Icon::Stop);
    return false;
  }
  if (f.size < static_cast<int64_t>(ItemRecord::kSize)) {
    prompts.inform(NotALibraryText(path), Icon::Stop);
    return false;
  }
  return true;
}

// The checks of a name a new file is to be written under (NEW, COPY).
bool NewFileChecks(const std::string& path, Prompts& prompts) {
  if (!HasLibraryExtension(path)) {
    prompts.inform(kNeedsZorExtension, Icon::Stop);
    return false;
  }
  // Up to 2 bytes count as no file; anything longer (a folder too) may be someone's.
  Found f = Look(path);
  if (f.exists && (f.folder || f.size > 2)) {
    prompts.inform(kFileExists, Icon::Stop);
    return false;
  }
  return true;
}

// Gives back this station's lock on the library it leaves, then closes it. A
// lock that cannot be given back is told; leaving goes on.
void LeaveLibrary(Library& library, Prompts& prompts) {
  if (library.is_open() && library.EditMode && library.writable()) {
    if (Status s = library.ReleaseEditLock(); !s) prompts.inform(s.message(), Icon::Exclamation);
  }
  library.Close();
  library.EditMode = false;
}

// The new library has been opened once already by a probe; now the old one is
// let go of and the new one opened for good. Should that second opening fail
// (the file removed in between), the old library is opened again.
LibraryChange SwitchTo(Library& library, Prompts& prompts, const std::string& path) {
  const std::string old = library.LibraryPath();
  LeaveLibrary(library, prompts);
  if (Status s = library.OpenLibraryFile(path); !s) {
    Status back = library.OpenLibraryFile(old);
    prompts.inform(s.message() + (back ? "\r\n\r\nThe library " + old + " stays open." : "\r\n\r\n" + back.message()),
                   Icon::Stop);
    return LibraryChange::Replaced;
  }
  if (!library.open_warning().empty()) prompts.inform(library.open_warning(), Icon::Exclamation);
  return LibraryChange::Replaced;
}

// Opens `path` in a library of its own, in no mode, so nothing is written to it.
Status Probe(const Library& library, const std::string& path) {
  Library probe(library.file_opener());
  return probe.OpenLibraryFile(path);
}

}  // namespace

int TruncateFile(const std::string& path, int64_t length) {
  // The library's name may have been given to a pipe since it was opened.
  std::string why;
  int fd = OpenPlainFile(path, O_WRONLY, why);
  if (fd < 0) return -1;
  // No flush: only stale slots are cut, so a cut lost in a crash loses nothing,
  // and flushing would wait for every write still pending on the file.
  int r = ::ftruncate(fd, static_cast<off_t>(length));
  int err = errno;
  ::close(fd);
  errno = err;
  return r;
}

bool HasLibraryExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string_view tail(path.data() + path.size() - 4, 4);
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const char want[] = ".ZOR";
  for (size_t i = 0; i < 4; ++i)
    if (upper(tail[i]) != want[i]) return false;
  return true;
}

LibraryChange OpenLibraryCommand(Library& library, Prompts& prompts) {
  const std::string path = prompts.file_dialog(LibraryDialog(kOpenTitle, false));
  if (path.empty()) return LibraryChange::Unchanged;
  return OpenChosenLibrary(library, prompts, path);
}

LibraryChange OpenChosenLibrary(Library& library, Prompts& prompts, const std::string& path) {
  if (!ExistingLibraryChecks(path, prompts)) return LibraryChange::Unchanged;
  if (Status s = Probe(library, path); !s) {
    prompts.inform(s.message() + (library.is_open() ? "\r\n\r\nThe library " + library.LibraryPath() + " stays open."
                                                    : std::string()),
                   Icon::Stop);
    return LibraryChange::Unchanged;
  }
  return SwitchTo(library, prompts, path);
}

LibraryChange NewLibraryCommand(Library& library, Prompts& prompts, const LibraryFileAccess& files) {
  const std::string path = prompts.file_dialog(LibraryDialog(kNewTitle, true));
  if (path.empty()) return LibraryChange::Unchanged;
  if (!NewFileChecks(path, prompts)) return LibraryChange::Unchanged;

  ItemRecord first = library.blank_record();
  first.RecordCount = 1;
  first.EditLock = kFalse;
  first.FormatVersion.set(kProgramVersion);
  uint8_t bytes[ItemRecord::kSize];
  first.Encode(bytes);
  // A library the user named may be reached through a link (to a plain file).
  OutputFile out(path, *files.ops, LinkRule::FollowToPlainFile);
  Status s = out.Open();
  if (s) s = out.Write(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  // Another program may have put a file there while the dialog was open.
  if (s && Look(path).size > 2) {
    prompts.inform(kFileExists, Icon::Stop);
    return LibraryChange::Unchanged;
  }
  if (s) s = out.Commit();
  if (s) s = Probe(library, path);
  if (!s) {
    prompts.inform(s.message(), Icon::Stop);
    return LibraryChange::Unchanged;
  }
  return SwitchTo(library, prompts, path);
}

void CopyLibraryCommand(Library& library, Prompts& prompts, Progress& progress, Drives& drives,
                        const LibraryFileAccess& files) {
  const std::string path = prompts.file_dialog(LibraryDialog(kCopyTitle, true));
  if (path.empty()) return;
  if (!NewFileChecks(path, prompts)) return;
  const int64_t free = drives.space(FolderOf(path)).free_bytes;
  if (free >= 0 && free < library.FileLength() + 100) {
    prompts.inform(kNoRoomToCopy);
    return;
  }

  ProgressScope busy(progress, kCopyingCaption);
  const int32_t count = library.record_count();
  // A library the user named may be reached through a link (to a plain file).
  OutputFile out(path, *files.ops, LinkRule::FollowToPlainFile);
  auto fail = [&](const Status& s) {
    out.Abort();
    prompts.inform(s.message() + "\r\n\r\nNo copy was made.", Icon::Stop);
  };
  if (Status s = out.Open(); !s) return fail(s);
  static const char filler[kSlotSize - ItemRecord::kSize] = {};
  uint8_t buf[ItemRecord::kSize];
  for (int32_t i = 1; i <= count; ++i) {
    switch (library.ReadRaw(i, buf)) {
      case ReadResult::Error: return fail(library.ReadFailure());
      case ReadResult::EndOfFile:
        return fail(Status::Error("The library file " + library.LibraryPath() + " ends at record " +
                                  std::to_string(i - 1) + ", although it holds " + std::to_string(count) +
                                  " records."));
      case ReadResult::Ok: break;
    }
    if (i == 1) {
      // The copy starts unlocked, and counts the records it really holds.
      ItemRecord first = ItemRecord::Decode(buf);
      first.EditLock = kFalse;
      first.RecordCount = count;
      first.Encode(buf);
    }
    Status s = out.Write(std::string_view(reinterpret_cast<const char*>(buf), sizeof buf));
    if (s && i < count) s = out.Write(std::string_view(filler, sizeof filler));
    if (!s) return fail(s);
    progress.step(i, count);
  }
  if (Status s = out.Commit(); !s) return fail(s);
}

bool MergeLibraryCommand(Library& library, Prompts& prompts, Progress& progress, Drives& drives,
                         const LibraryFileAccess& files) {
  const std::string path = prompts.file_dialog(LibraryDialog(kMergeTitle, false));
  if (path.empty()) return false;
  if (!ExistingLibraryChecks(path, prompts)) return false;
  if (!library.EditMode || !library.writable()) {
    prompts.inform("Records can be merged only into a library open in Edit mode.", Icon::Stop);
    return false;
  }
  Library source(files.source_opener);
  if (Status s = source.OpenLibraryFile(path); !s) {
    prompts.inform(s.message(), Icon::Stop);
    return false;
  }
  if (source.format_is_old()) {
    prompts.inform(kOlderMergeSource, Icon::Stop);
    return false;
  }
  const int64_t free = drives.space(FolderOf(library.LibraryPath())).free_bytes;
  if (free >= 0 && free < library.FileLength() + source.FileLength() + 1000) {
    prompts.inform(kNoRoomToMerge, Icon::Stop);
    return false;
  }
  // A count beyond the source's slots: only the records it holds are merged.
  if (!source.open_warning().empty()) prompts.inform(source.open_warning(), Icon::Exclamation);

  const int32_t count = library.record_count();
  // The source's count is fixed now: merging a library into itself reads only
  // its original records, never the ones being appended.
  const int32_t n = source.record_count();
  if (n > std::numeric_limits<int32_t>::max() - count) {
    prompts.inform("The library cannot hold " + std::to_string(n) + " more records.", Icon::Stop);
    return false;
  }
  const int64_t length = library.FileLength();
  uint8_t first[ItemRecord::kSize];
  if (library.ReadRaw(1, first) == ReadResult::Error) {
    prompts.inform(library.ReadFailure().message(), Icon::Stop);
    return false;
  }

  ProgressScope busy(progress, kMergingCaption);
  // Stale slots behind the last live record are overwritten by the first merged
  // records; they are kept here so a failure can put the file back as it was.
  std::vector<uint8_t> stale;
  auto rollback = [&](const Status& why) {
    Status undo = Status::Ok();
    for (size_t k = 0; k * ItemRecord::kSize < stale.size(); ++k) {
      Status w = library.WriteRaw(count + 1 + static_cast<int32_t>(k), stale.data() + k * ItemRecord::kSize);
      if (undo && !w) undo = w;
    }
    if (library.FileLength() > length && files.truncate(library.LibraryPath(), length) != 0 && undo)
      undo = Status::Error("Could not cut the library file " + library.LibraryPath() +
                           " back to its length: " + std::strerror(errno));
    library.set_record_count(count);
    std::string text = why.message() + "\r\n\r\nNo records were merged.";
    if (!undo)
      text += "  The slots behind the last record may hold merged data, which is never shown: " + undo.message();
    prompts.inform(text, Icon::Stop);
    return false;
  };

  // The slots once: in Edit mode no other station lengthens or cuts the file,
  // so each write's place is known without asking the file again.
  int64_t slots = library.SlotsPresent();
  uint8_t buf[ItemRecord::kSize];
  int32_t merged = 0;
  for (int32_t i = 1; i <= n; ++i) {
    ReadResult r = source.ReadRaw(i, buf);
    if (r == ReadResult::Error) return rollback(source.ReadFailure());
    if (r == ReadResult::EndOfFile) break;
    const int32_t slot = count + i;
    if (SlotOffset(slot) < length) {
      uint8_t old[ItemRecord::kSize];
      if (library.ReadRaw(slot, old) == ReadResult::Error) return rollback(library.ReadFailure());
      stale.insert(stale.end(), old, old + sizeof old);
    }
    if (Status s = library.WriteRawTracked(slot, buf, slots); !s) return rollback(s);
    merged = i;
    progress.step(i, n);
  }
  library.set_record_count(count + merged);
  if (Status s = library.SaveHeader(); !s) {
    // Record 1 as it was, whatever part of it the failed write reached.
    Status put_back = library.WriteHeaderRecord(ItemRecord::Decode(first));
    (void)put_back;  // a failure here is reported with the rollback's message
    return rollback(s);
  }
  return merged > 0;
}

Result<CompressOutcome> CompressLibrary(Library& library, Progress& progress, const LibraryFileAccess& files) {
  CompressOutcome out;
  if (!library.is_open()) return {out, Status::Error("No library file is open.")};
  if (!library.writable())
    return {out, Status::Error("The library file " + library.LibraryPath() +
                               " is read-only: nothing can be written to it.")};
  // The space a killed rewrite of this machine left beside the library is recovered too.
  RemoveStaleTemporaries(FolderOf(library.LibraryPath()), ProcessAlive);
  ItemRecord first;
  if (library.ReadRecord(1, first) == ReadResult::Error) return {out, library.ReadFailure()};
  int32_t count = std::max(library.record_count(), first.RecordCount);
  if (count < 1) count = 1;
  out.records = count;
  out.length_before = library.FileLength();
  if (out.length_before < 0)
    return {out, Status::Error("Cannot read the length of the library file " + library.LibraryPath() + ".")};
  const int64_t live_length = SlotOffset(count) + static_cast<int64_t>(ItemRecord::kSize);
  out.length_after = out.length_before;
  if (out.length_before <= live_length) return {out, Status::Ok()};

  ProgressScope busy(progress, kCompressingCaption);
  if (files.truncate(library.LibraryPath(), live_length) != 0)
    return {out, Status::Error("Could not compress the library file " + library.LibraryPath() + ": " +
                               std::strerror(errno) + ".  The library is as it was.")};
  progress.step(1, 1);
  out.length_after = library.FileLength();
  return {out, Status::Ok()};
}

bool CompressLibraryCommand(Library& library, Prompts& prompts, Progress& progress, const LibraryFileAccess& files) {
  Result<CompressOutcome> r = CompressLibrary(library, progress, files);
  if (!r.status) prompts.inform(r.status.message(), Icon::Stop);
  return r.status.ok();
}

void ExplainCompressCommand(Prompts& prompts) { prompts.inform(kExplainCompress); }

}  // namespace vantrel
