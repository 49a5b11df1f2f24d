#include "exchange/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "common/number_text.h"
#include "storage/item_record.h"
#include "storage/library_rewrite.h"
#include "storage/library_scan.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kRecordBytes = static_cast<int64_t>(ItemRecord::kSize);
// Room kept on each medium for its ZORBAKUP.ID (one diskette sector); the last
// slot's unused 143 bytes count towards it, so an empty 1.44 MB diskette still
// takes 971 records.
constexpr int64_t kIdReserve = 512;
// Slots moved per read or write: a few hundred kilobytes, not one record a call.
constexpr int32_t kChunkSlots = 64;

char Upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

std::string FreshIdentity() {
  std::random_device device;
  std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^ device() ^
                      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::ostringstream out;
  out << std::hex << std::uppercase << gen();
  return out.str();
}

int64_t SizeOf(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

// ZORBAKUP.<digits> and ZORBAKUP.ID in a medium's top folder: what clearing removes.
std::vector<fs::path> SetFilesIn(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if ((IsBackupFileName(name) || name == kIdFileName) && !it->is_directory(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<SetIdentity> ReadIdentity(const std::string& folder) {
  std::ifstream in(fs::path(folder) / kIdFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > 4096) return std::nullopt;
  return ParseIdentity(text);
}

std::string Again(const std::string& problem) {
  return problem + "  Insert another disk and click RETRY, or click CANCEL.";
}

// What a run of either direction shares: the user's answers.
class Session {
 public:
  explicit Session(BackupRequest& q) : q_(q) {}

  // The insert prompt; false on Cancel.
  bool Insert(int32_t n) {
    const std::string text = InsertPrompt(n, MediumName(q_.drives, q_.letter));
    return q_.prompts.message(text, Icon::None, kInsertButtons, kProgramTitle) == kInsertGoOn;
  }
  // The drive check, Retry repeating it; none on Cancel.
  std::optional<Volume> Check(bool writing) {
    for (;;) {
      Result<Volume> r = q_.drives.drive(q_.letter);
      std::string problem = r.status ? std::string() : r.status.message();
      if (problem.empty() && writing && r.outcome.read_only)
        problem = "The disk in " + MediumName(q_.drives, q_.letter) +
                  " is write-protected: nothing can be written to it.";
      if (problem.empty()) return r.outcome;
      if (!Retry(problem)) return std::nullopt;
    }
  }
  // A Retry/Cancel box; true on Retry.
  bool Retry(const std::string& text) {
    return q_.prompts.message(text, Icon::None, Buttons::RetryCancel, kProgramTitle) == Answer::Retry;
  }

 private:
  BackupRequest& q_;
};

}  // namespace

int64_t BackupFileLength(int32_t records) {
  return records < 1 ? 0 : (static_cast<int64_t>(records) - 1) * kSlotSize + kRecordBytes;
}

std::optional<int32_t> RecordsInBackupFile(int64_t length) {
  if (length < kRecordBytes || length % kSlotSize != kRecordBytes) return std::nullopt;
  const int64_t k = length / kSlotSize + 1;
  if (k > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(k);
}

int32_t RecordsPerMedium(int64_t free_bytes) {
  if (free_bytes < kRecordBytes + kIdReserve) return 0;
  const int64_t k = (free_bytes - kRecordBytes - kIdReserve) / kSlotSize + 1;
  return static_cast<int32_t>(std::min<int64_t>(k, INT32_MAX));
}

bool IsBackupFileName(const std::string& name) {
  static constexpr std::string_view kStem = "ZORBAKUP.";
  if (name.size() <= kStem.size() || name.compare(0, kStem.size(), kStem) != 0) return false;
  return std::all_of(name.begin() + kStem.size(), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string BackupFileName(int32_t n) { return "ZORBAKUP." + std::to_string(n); }

std::string MediumName(Drives& drives, char letter) {
  const std::string drive = std::string("drive ") + Upper(letter) + ":";
  const std::string& folder = drives.chosen_folder(letter);
  if (!folder.empty()) return drive + " (the folder " + folder + ")";
  Result<Volume> v = drives.drive(letter);
  if (v.status && !v.outcome.label.empty()) return drive + " (" + v.outcome.label + ")";
  return drive;
}

std::string InsertPrompt(int32_t n, const std::string& medium) {
  return "Insert diskette #" + NumberText(static_cast<int64_t>(n)) + " into " + medium;
}

std::string FormatIdentity(const SetIdentity& id) {
  return "ZORBAKUP\r\nset=" + id.set + "\r\nmedium=" + std::to_string(id.medium) +
         "\r\nfirst=" + std::to_string(id.first) + "\r\nlast=" + std::to_string(id.last) +
         "\r\ntotal=" + std::to_string(id.total) + "\r\n";
}

std::optional<SetIdentity> ParseIdentity(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("ZORBAKUP", 0) != 0) return std::nullopt;
  SetIdentity id;
  int seen = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "set") {
      id.set = value;
      seen |= 1;
      continue;
    }
    int32_t* field = key == "medium" ? &id.medium : key == "first" ? &id.first : key == "last" ? &id.last
                   : key == "total"  ? &id.total
                                     : nullptr;
    if (!field) continue;
    try {
      size_t used = 0;
      long long v = std::stoll(value, &used);
      if (used != value.size() || v < 1 || v > INT32_MAX) return std::nullopt;
      *field = static_cast<int32_t>(v);
    } catch (...) {
      return std::nullopt;
    }
    seen |= key == "medium" ? 2 : key == "first" ? 4 : key == "last" ? 8 : 16;
  }
  if (seen != 31 || id.set.empty() || id.first > id.last || id.last > id.total) return std::nullopt;
  return id;
}

// ---------------------------------------------------------------------------
// BACKUP

namespace {

// Writes records first..last into `target`, every write checked and the length
// checked after the commit; the message says what went wrong.
Status WriteBackupFile(BackupRequest& q, const fs::path& target, int32_t first, int32_t last, int32_t count) {
  OutputFile out(target, q.ops);
  if (Status s = out.Open(); !s) return s;
  std::string chunk;
  chunk.reserve(static_cast<size_t>(kChunkSlots * kSlotSize));
  // Consecutive slots come in with one read each buffer.
  LibraryScan scan(q.library);
  uint8_t first_slot[ItemRecord::kSize];
  for (int32_t r = first; r <= last; ++r) {
    q.progress.caption("Backing up record #" + NumberText(static_cast<int64_t>(r)));
    q.progress.step(r, count);
    const uint8_t* bytes = nullptr;
    switch (scan.Raw(r, last, bytes)) {
      case ReadResult::Error: return q.library.ReadFailure();
      case ReadResult::EndOfFile:
        return Status::Error("Record " + std::to_string(r) + " is no longer in the library file " +
                             q.library.LibraryPath());
      case ReadResult::Ok: break;
    }
    // Slot 1 carries the set's count, whatever another station did to record 1 meanwhile.
    if (r == 1) {
      std::memcpy(first_slot, bytes, ItemRecord::kSize);
      for (int i = 0; i < 4; ++i)
        first_slot[i] = static_cast<uint8_t>((static_cast<uint32_t>(count) >> (8 * i)) & 0xFF);
      bytes = first_slot;
    }
    if (r > first) chunk.append(static_cast<size_t>(kSlotSize - kRecordBytes), '\0');
    chunk.append(reinterpret_cast<const char*>(bytes), ItemRecord::kSize);
    if (chunk.size() >= static_cast<size_t>(kChunkSlots * kSlotSize) || r == last) {
      if (Status s = out.Write(chunk); !s) return s;
      chunk.clear();
    }
  }
  if (Status s = out.Commit(); !s) return s;
  const int64_t want = BackupFileLength(last - first + 1);
  const int64_t got = SizeOf(target);
  if (got != want)
    return Status::Error(target.string() + " is " + std::to_string(got) + " bytes long after writing, not " +
                         std::to_string(want));
  return Status::Ok();
}

Status WriteIdFile(BackupRequest& q, const fs::path& folder, const SetIdentity& id) {
  OutputFile out(folder / kIdFileName, q.ops);
  if (Status s = out.Open(); !s) return s;
  if (Status s = out.Write(FormatIdentity(id)); !s) return s;
  return out.Commit();
}

enum class Clear { Done, Declined, Cancelled };

// Removes an earlier set's files from the medium after a question naming it;
// nothing else on the medium is touched.
Clear ClearMedium(BackupRequest& q, Session& session, const Volume& v, const std::string& medium) {
  std::vector<fs::path> files = SetFilesIn(v.mount_point);
  if (files.empty()) return Clear::Done;
  std::string names;
  for (const fs::path& f : files) names += (names.empty() ? "" : ", ") + f.filename().string();
  if (!q.prompts.confirm_destructive(medium + " holds files of an earlier backup (" + names +
                                     ").  Replace them with this backup?  Nothing else on it is touched."))
    return Clear::Declined;
  for (;;) {
    std::string problem;
    for (const fs::path& f : SetFilesIn(v.mount_point))
      if (q.ops.unlink(f.string()) != 0 && errno != ENOENT && problem.empty())
        problem = "Could not delete " + f.string() + ": " + std::strerror(errno);
    if (problem.empty() && !SetFilesIn(v.mount_point).empty()) problem = kProblemWithDisketteText;
    if (problem.empty()) return Clear::Done;
    if (!session.Retry(problem)) return Clear::Cancelled;
  }
}

}  // namespace

BackupOutcome BackupLibrary(BackupRequest q) {
  Library& library = q.library;
  if (library.RefreshRecordCount() == ReadResult::Error) {
    q.prompts.inform(library.ReadFailure().message() + kBackupHaltedSuffix);
    return BackupOutcome::Halted;
  }
  const int32_t count = library.record_count();
  if (count < 2) {
    q.prompts.inform(kNeedTwoRecordsText, Icon::Stop);
    return BackupOutcome::Refused;
  }
  const std::string set = q.set_identity.empty() ? FreshIdentity() : q.set_identity;
  ProgressScope busy(q.progress, kBackingUpCaption);
  Session session(q);
  std::vector<fs::path> used;  // media written in this run: another prompt must not clear them
  std::string last_medium;
  bool last_removable = false;
  int32_t done = 0;
  for (int32_t n = 1; done < count; ++n) {
    const int32_t first = done + 1;
    Volume v;
    std::string medium;
    int32_t room = 0;
    for (;;) {  // until a medium with room is in the drive
      if (!session.Insert(n)) return BackupOutcome::Cancelled;
      std::optional<Volume> checked = session.Check(true);
      if (!checked) return BackupOutcome::Cancelled;
      v = *checked;
      medium = MediumName(q.drives, q.letter);
      std::error_code ec;
      const fs::path where = fs::weakly_canonical(v.mount_point, ec);
      if (std::find(used.begin(), used.end(), where) != used.end()) {
        if (!session.Retry(Again(medium + " already holds a diskette of this backup.")))
          return BackupOutcome::Cancelled;
        continue;
      }
      const Clear cleared = ClearMedium(q, session, v, medium);
      if (cleared == Clear::Cancelled) return BackupOutcome::Cancelled;
      if (cleared == Clear::Declined) continue;
      const Space space = q.drives.space(v.mount_point);
      room = RecordsPerMedium(space.free_bytes);
      if (room < 1) {
        if (!session.Retry(Again(medium + " has no room for a backup: it has " +
                                 std::to_string(std::max<int64_t>(space.free_bytes, 0)) +
                                 " free bytes, and one record needs " +
                                 std::to_string(kRecordBytes + kIdReserve) + ".")))
          return BackupOutcome::Cancelled;
        continue;
      }
      used.push_back(where);
      break;
    }
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + room - 1, count));
    const fs::path folder(v.mount_point);
    Status s = WriteBackupFile(q, folder / BackupFileName(n), first, last, count);
    if (s) s = WriteIdFile(q, folder, {set, n, first, last, count});
    if (!s) {
      q.prompts.inform(s.message() + kBackupHaltedSuffix);
      return BackupOutcome::Halted;
    }
    done = last;
    last_medium = medium;
    last_removable = q.drives.chosen_folder(q.letter).empty();
  }
  std::string text = kBackupSuccessText;
  // Every file was flushed to the medium as it was committed.
  if (last_removable) text += "\r\n\r\n" + last_medium + " can be removed now.";
  q.prompts.inform(text, Icon::Information);
  return BackupOutcome::Done;
}

// ---------------------------------------------------------------------------
// RESTORE

namespace {

class BackupReader {
 public:
  ~BackupReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Open(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Status::Error("Cannot read " + path.string() + ": " + std::strerror(errno));
    path_ = path.string();
    return Status::Ok();
  }
  // Slots first..first+n-1 (1-based) of the file into `buf`.
  Status Read(int32_t slot, int32_t n, int32_t records_in_file, std::string& buf) {
    const int64_t from = SlotOffset(slot);
    const int64_t to = std::min(SlotOffset(slot + n - 1) + kRecordBytes, BackupFileLength(records_in_file));
    buf.resize(static_cast<size_t>(to - from));
    size_t got = 0;
    while (got < buf.size()) {
      const ssize_t r = ::pread(fd_, buf.data() + got, buf.size() - got, from + static_cast<int64_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Status::Error("Cannot read " + path_ + ": " + std::strerror(errno));
      if (r == 0) return Status::Error("Cannot read " + path_ + ": the file ends early (the medium may have been removed).");
      got += static_cast<size_t>(r);
    }
    return Status::Ok();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

RestoreOutcome RestoreLibrary(BackupRequest q) {
  Library& library = q.library;
  auto kept = [&q](const std::string& reason) {
    q.prompts.inform(reason.empty() ? std::string(kRestoreKeptText) : std::string(kRestoreKeptText) + "\r\n\r\n" + reason,
                     Icon::Exclamation);
    return RestoreOutcome::Kept;
  };
  if (library.RefreshRecordCount() == ReadResult::Error) return kept(library.ReadFailure().message());
  // The restore replaces the file: no other station may have it open meanwhile.
  ExclusiveUse alone(library);
  if (alone.busy()) return kept(kRestoreNeedsLibraryAlone);
  if (library.record_count() != 1 && !q.prompts.confirm_destructive(kRestoreWarningText))
    return RestoreOutcome::NotAsked;

  ProgressScope busy(q.progress, kRestoringCaption);
  Session session(q);
  // The set comes in medium by medium in record order: slots are written many at a time.
  LibraryRewrite rewrite(library, q.ops, LibraryRewrite::kMaxGatherBytes);
  if (Status s = rewrite.Begin(); !s) return kept(s.message());

  int32_t total = 0;  // medium 1's count: the set ends when the records read reach it
  int32_t done = 0;
  std::optional<SetIdentity> set_id;  // the side file found with medium 1, when there was one
  ItemRecord first_record;
  std::string previous_folder;
  std::string buf;
  for (int32_t n = 1; n == 1 || done < total; ++n) {
    const int32_t first = done + 1;
    const std::string name = BackupFileName(n);
    BackupReader reader;
    std::string folder;
    int32_t records = 0;
    // A set copied into one folder goes on there without a prompt.
    bool same_folder = n > 1 && SizeOf(fs::path(previous_folder) / name) >= kRecordBytes;
    for (;;) {  // until medium n is accepted
      std::string medium;
      if (same_folder) {
        same_folder = false;
        folder = previous_folder;
        medium = MediumName(q.drives, q.letter);
      } else {
        if (!session.Insert(n)) return n == 1 ? RestoreOutcome::Cancelled : kept("");
        std::optional<Volume> v = session.Check(false);
        if (!v) return n == 1 ? RestoreOutcome::Cancelled : kept("");
        folder = v->mount_point;
        medium = MediumName(q.drives, q.letter);
      }
      const fs::path path = fs::path(folder) / name;
      const int64_t length = SizeOf(path);
      if (length < kRecordBytes) continue;  // not this set's medium n: asked for again
      std::string refusal;
      std::optional<int32_t> k = RecordsInBackupFile(length);
      std::optional<SetIdentity> id = ReadIdentity(folder);
      if (!k) {
        refusal = name + " on " + medium + " is " + std::to_string(length) +
                  " bytes long, which is not whole records: it was cut short, or it is not a backup file.";
      } else if (Status s = reader.Open(path); !s) {
        refusal = s.message();
      } else if (n == 1) {
        if (Status s = reader.Read(1, 1, *k, buf); !s) {
          refusal = s.message();
        } else {
          ItemRecord::DecodeInto(reinterpret_cast<const uint8_t*>(buf.data()), first_record);
          const int32_t c = first_record.RecordCount;
          if (c < 1 || c < *k || (id && id->medium == 1 && (id->total != c || id->first != 1 || id->last != *k)))
            refusal = name + " on " + medium + " is not a library backup that can be restored: its record count (" +
                      std::to_string(c) + ") cannot be right.";
          else
            total = c;
        }
      } else if (id && (!set_id || id->set != set_id->set)) {
        refusal = medium + " holds a diskette of another backup set.";
      } else if (id && id->medium == n && (id->first != first || id->last != first + *k - 1 || id->total != total)) {
        refusal = name + " on " + medium + " does not match the " + kIdFileName + " beside it.";
      }
      if (refusal.empty()) {
        if (n == 1 && id) set_id = id;  // a copied set keeps the last medium's side file
        records = *k;
        break;
      }
      if (!session.Retry(Again(refusal))) return kept("");
    }
    // A medium holding more than the set still needs ends the set at its count.
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + records - 1, total));
    for (int32_t r = first; r <= last;) {
      const int32_t slot = r - first + 1;
      const int32_t n_slots = std::min(kChunkSlots, last - r + 1);
      if (Status s = reader.Read(slot, n_slots, records, buf); !s) {
        if (!session.Retry(s.message())) return kept("");
        continue;
      }
      for (int32_t i = 0; i < n_slots; ++i, ++r) {
        q.progress.caption("Restoring record #" + NumberText(static_cast<int64_t>(r)));
        q.progress.step(r, total);
        if (Status s = rewrite.PutRaw(r, reinterpret_cast<const uint8_t*>(buf.data()) + SlotOffset(i + 1));
            !s)
          return kept(s.message());
      }
    }
    done = last;
    previous_folder = folder;
  }

  // The set's own format goes into record 1 with the commit: an older one is
  // updated next, and a crash before that update still leaves it marked older.
  if (Status s = rewrite.Commit(total, first_record.FormatVersion.trimmed_right()); !s) return kept(s.message());
  library.CurrentRecord = 1;
  q.prompts.inform(kRestoreSuccessText, Icon::Information);
  return RestoreOutcome::Restored;
}

}  // namespace vantrel
