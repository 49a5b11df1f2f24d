// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "storage/plain_file.h"
#include "storage/safe_file.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kRecordBytes = static_cast<int64_t>(ItemRecord::kSize);
// What a side file takes at least: one diskette sector.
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
        problem =
            "The disk in " + MediumName(q_.drives, q_.letter) + " is write-protected: nothing can be written to it.";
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

// ---------------------------------------------------------------------------
// BACKUP

namespace {

// Writes records first..last into `out`, which the caller commits: until then
// the medium's part is only a temporary and whatever was on the medium stays.
Status StageBackupFile(BackupRequest& q, OutputFile& out, int32_t first, int32_t last, int32_t count) {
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
  return Status::Ok();
}

Status WriteIdFile(BackupRequest& q, const fs::path& folder, const SetIdentity& id) {
  OutputFile out(folder / kIdFileName, q.ops);
  if (Status s = out.Open(); !s) return s;
  if (Status s = out.Write(FormatIdentity(id)); !s) return s;
  return out.Commit();
}

Status Remove(BackupRequest& q, const fs::path& file) {
  if (q.ops.unlink(file.string()) == 0 || errno == ENOENT) return Status::Ok();
  return Status::Error("Could not delete the file " + file.string() + ": " + std::strerror(errno));
}

// What a medium holds when it comes in.
struct Survey {
  std::vector<MediumPart> ours;  // this run's earlier media, in a folder that takes one after another
  std::vector<fs::path> old;     // an earlier set's files: what goes
  bool has_id = false;
  int64_t replaced_bytes = 0;  // what the old files and the side file take: free once they go
};

Survey SurveyMedium(const std::string& folder, const std::string& set, int64_t unit) {
  Survey survey;
  std::optional<SetIdentity> id = ReadIdentity(folder);
  if (id && id->set == set) {
    survey.ours = id->earlier;
    survey.ours.push_back({id->medium, id->first, id->last});
  }
  for (const fs::path& f : SetFilesIn(folder)) {
    const std::string name = f.filename().string();
    const bool is_id = name == kIdFileName;
    const bool kept = !is_id && std::any_of(survey.ours.begin(), survey.ours.end(),
                                            [&](const MediumPart& p) { return name == BackupFileName(p.medium); });
    survey.has_id |= is_id;
    if (kept) continue;
    survey.replaced_bytes += WholeUnits(std::max<int64_t>(SizeOf(f), 0), unit);
    if (!is_id || survey.ours.empty()) survey.old.push_back(f);
  }
  return survey;
}

enum class Clear { Done, Cancelled };

// Deletes `files` before the new part is written, Retry repeating it.
Clear ClearFiles(BackupRequest& q, Session& session, const std::vector<fs::path>& files) {
  for (;;) {
    std::string problem;
    for (const fs::path& f : files)
      if (Status s = Remove(q, f); !s && problem.empty()) problem = s.message();
    if (problem.empty() && std::any_of(files.begin(), files.end(), [](const fs::path& f) { return fs::exists(f); }))
      problem = kProblemWithDisketteText;
    if (problem.empty()) return Clear::Done;
    if (!session.Retry(problem)) return Clear::Cancelled;
  }
}

// One medium of the set, asked for and written.
struct MediumPlan {
  std::string folder;
  std::string medium;  // as the prompts name it
  Survey survey;
  int32_t records = 0;
  bool beside = false;  // the new part fits beside the earlier set's files
};

std::string FileList(const std::vector<fs::path>& files) {
  std::string names;
  for (const fs::path& f : files) names += (names.empty() ? "" : ", ") + f.filename().string();
  return names;
}

// Writes the planned part of medium n: the new file whole in its temporary
// first, then the earlier set's side file goes (so no side file ever describes
// the other set's files), the new file takes its name, the rest of the earlier
// set goes, and the new side file comes last.
Status WriteMedium(BackupRequest& q, const MediumPlan& plan, const std::string& set, int32_t n, int32_t first,
                   int32_t last, int32_t count) {
  const fs::path folder(plan.folder);
  const fs::path target = folder / BackupFileName(n);
  OutputFile out(target, q.ops);
  if (Status s = StageBackupFile(q, out, first, last, count); !s) return s;
  if (plan.survey.has_id)
    if (Status s = Remove(q, folder / kIdFileName); !s) return s;
  if (Status s = out.Commit(); !s) return s;
  const int64_t want = BackupFileLength(last - first + 1);
  const int64_t got = SizeOf(target);
  if (got != want)
    return Status::Error(target.string() + " is " + std::to_string(got) + " bytes long after writing, not " +
                         std::to_string(want));
  for (const fs::path& f : plan.survey.old)
    if (f.filename() != target.filename() && f.filename() != kIdFileName)
      if (Status s = Remove(q, f); !s) return s;
  SetIdentity id{set, n, first, last, count};
  for (const MediumPart& p : plan.survey.ours)
    if (p.medium != n) id.earlier.push_back(p);
  return WriteIdFile(q, folder, id);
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
  std::string last_medium;
  bool last_removable = false;
  int32_t done = 0;
  for (int32_t n = 1; done < count; ++n) {
    const int32_t first = done + 1;
    MediumPlan plan;
    for (;;) {  // until a medium with room is in the drive and the user lets it be written
      if (!session.Insert(n)) return BackupOutcome::Cancelled;
      std::optional<Volume> checked = session.Check(true);
      if (!checked) return BackupOutcome::Cancelled;
      plan.folder = checked->mount_point;
      plan.medium = MediumName(q.drives, q.letter);
      // What a killed backup left here takes room this one needs.
      RemoveStaleTemporaries(plan.folder, ProcessAlive);
      const Space space = q.drives.space(plan.folder);
      const int64_t unit = AllocationUnit(space);
      const int64_t free = std::max<int64_t>(space.free_bytes, 0);
      plan.survey = SurveyMedium(plan.folder, set, unit);
      // The side file this medium will get, at its longest.
      SetIdentity id{set, n, count, count, count, plan.survey.ours};
      const int64_t id_bytes = static_cast<int64_t>(FormatIdentity(id).size());
      const int32_t room = RecordsFitting(free + plan.survey.replaced_bytes, unit, id_bytes);
      if (room < 1) {
        // Recognised by its side file, not by where it is: the next disk may
        // come in at the same mount point.
        const std::string why = !plan.survey.ours.empty()
                                    ? plan.medium + " already holds a diskette of this backup."
                                    : plan.medium + " has no room for a backup: it has " + std::to_string(free) +
                                          " free bytes, and one record needs " +
                                          std::to_string(WholeUnits(kRecordBytes, unit) +
                                                         WholeUnits(std::max(id_bytes, kIdReserve), unit)) +
                                          ".";
        if (!session.Retry(Again(why))) return BackupOutcome::Cancelled;
        continue;
      }
      plan.records = static_cast<int32_t>(std::min<int64_t>(room, int64_t(count) - first + 1));
      plan.beside = WholeUnits(BackupFileLength(plan.records), unit) <= free;
      if (!plan.survey.old.empty()) {
        const std::string names = FileList(plan.survey.old);
        const std::string text =
            plan.beside ? plan.medium + " holds files of an earlier backup (" + names +
                              ").  Replace them with this backup?  Nothing else on it is touched."
                        : "WARNING - " + plan.medium + " holds an earlier backup (" + names +
                              ") and has no room for this backup beside it.  The earlier backup will be deleted "
                              "before this diskette is written, so if the backup is stopped part-way, neither "
                              "backup is left on it.  Nothing else on it is touched.  ARE YOU SURE you want to "
                              "proceed?";
        if (!q.prompts.confirm_destructive(text)) continue;
      }
      break;
    }
    if (!plan.beside && !plan.survey.old.empty()) {
      // No room for both: the user was told the earlier set goes first.
      if (ClearFiles(q, session, plan.survey.old) == Clear::Cancelled) return BackupOutcome::Cancelled;
      plan.survey.old.clear();
      plan.survey.has_id = fs::exists(fs::path(plan.folder) / kIdFileName);
    }
    const int32_t last = first + plan.records - 1;
    if (Status s = WriteMedium(q, plan, set, n, first, last, count); !s) {
      q.prompts.inform(s.message() + kBackupHaltedSuffix);
      return BackupOutcome::Halted;
    }
    done = last;
    last_medium = plan.medium;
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

// Why medium n's file, holding k records from `first` on, is not what its side
// file says it is; empty when it is (or the side file does not name medium n).
std::string PartMismatch(const SetIdentity& id, int32_t n, int32_t first, int32_t k, const std::string& name,
                         const std::string& medium) {
  std::optional<MediumPart> p = id.part(n);
  if (!p) return {};
  const std::string diskette = "diskette #" + NumberText(static_cast<int64_t>(n));
  if (p->first != first)
    return name + " on " + medium + " does not follow the diskettes before it: its " + kIdFileName + " says " +
           diskette + " holds records " + std::to_string(p->first) + " to " + std::to_string(p->last) + ".";
  const int32_t want = p->last - p->first + 1;
  if (want != k)
    return name + " on " + medium + " holds " + std::to_string(k) + " records, but its " + kIdFileName + " says " +
           diskette + " holds " + std::to_string(want) + ": the file was cut short or changed.";
  return {};
}

class BackupReader {
 public:
  ~BackupReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Open(const fs::path& path) {
    std::string why;
    fd_ = OpenPlainFile(path.string(), O_RDONLY, why);
    if (fd_ < 0) return Status::Error("Cannot read " + path.string() + ": " + why);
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
      if (r == 0)
        return Status::Error("Cannot read " + path_ + ": the file ends early (the medium may have been removed).");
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
    q.prompts.inform(
        reason.empty() ? std::string(kRestoreKeptText) : std::string(kRestoreKeptText) + "\r\n\r\n" + reason,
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
    // A folder whose side file names medium n of this set goes on without a
    // prompt; any other ZORBAKUP.n lying there may be another set's.
    std::optional<SetIdentity> there = n > 1 ? ReadIdentity(previous_folder) : std::nullopt;
    bool same_folder = there && set_id && there->set == set_id->set && there->part(n) &&
                       SizeOf(fs::path(previous_folder) / name) >= kRecordBytes;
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
          if (c < 1 || c < *k || (id && id->part(1) && id->total != c))
            refusal = name + " on " + medium + " is not a library backup that can be restored: its record count (" +
                      std::to_string(c) + ") cannot be right.";
          else if (id) refusal = PartMismatch(*id, 1, 1, *k, name, medium);
          if (refusal.empty()) total = c;
        }
      } else if (id && (!set_id || id->set != set_id->set)) {
        refusal = medium + " holds a diskette of another backup set.";
      } else if (id && id->total != total) {
        refusal = name + " on " + medium + " does not match the " + kIdFileName + " beside it.";
      } else if (id) {
        refusal = PartMismatch(*id, n, first, *k, name, medium);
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
        if (Status s = rewrite.PutRaw(r, reinterpret_cast<const uint8_t*>(buf.data()) + SlotOffset(i + 1)); !s)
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
