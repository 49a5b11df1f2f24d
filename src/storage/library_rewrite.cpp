// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/library_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantrel {

LibraryRewrite::LibraryRewrite(Library& library, FileOps& ops, size_t gather_bytes)
    : library_(library),
      staged_(ops),
      gather_bytes_(std::clamp(gather_bytes, static_cast<size_t>(ItemRecord::kSize), kMaxGatherBytes)) {}

LibraryRewrite::~LibraryRewrite() { Abort(); }

Status LibraryRewrite::WriteFailure(int err) const {
  return Status::Error("Could not write the new library file beside " + target_ + ": " + std::strerror(err));
}

Status LibraryRewrite::Begin() {
  if (!library_.is_open()) return Status::Error("No library file is open.");
  if (!library_.writable())
    return Status::Error("The library file " + library_.LibraryPath() + " is read-only: nothing can be written to it.");
  // The library the user opened may be reached through a link.
  Result<std::filesystem::path> replaced = FileToReplace(library_.LibraryPath(), LinkRule::FollowToPlainFile);
  if (!replaced.status)
    return Status::Error("Could not write the library file " + library_.LibraryPath() + ": " +
                         replaced.status.message() + ".  It has been left as it is.");
  target_ = replaced.outcome.string();
  if (int err = staged_.Create(target_); err != 0) return WriteFailure(err);
  // Opened again as the file just created, not by its name: nothing put at
  // the name meanwhile is written to.
  OpenedFile opened = library_.file_opener()(staged_.ReopenPath(), false);
  if (!opened.outcome) {
    staged_.Abort();
    return Status::Error("Could not write the new library file beside " + target_ + ": " + opened.status.message());
  }
  file_ = std::move(opened.outcome);
  return Status::Ok();
}

Status LibraryRewrite::Flush() {
  if (pending_count_ == 0) return Status::Ok();
  const size_t length = static_cast<size_t>(pending_count_ - 1) * kSlotSize + ItemRecord::kSize;
  const int32_t first = pending_first_;
  pending_count_ = 0;
  if (!WriteFully(*file_, pending_.data(), length, SlotOffset(first))) {
    Status s = WriteFailure(errno);
    Abort();  // nothing staged after a failed write could be trusted
    return s;
  }
  return Status::Ok();
}

Status LibraryRewrite::PutRaw(int32_t slot, const uint8_t* bytes) {
  if (!file_) return Status::Error("The new library file beside " + target_ + " is not open.");
  if (slot < 1) return Status::Error("Record number " + std::to_string(slot) + " is not in the library.");
  if (pending_count_ > 0 && slot != pending_first_ + pending_count_)
    if (Status s = Flush(); !s) return s;
  if (pending_count_ == 0) pending_first_ = slot;
  if (pending_.size() < gather_bytes_) pending_.resize(gather_bytes_);
  const size_t at = static_cast<size_t>(pending_count_) * kSlotSize;
  std::memcpy(pending_.data() + at, bytes, ItemRecord::kSize);
  // The filler between records is written as zeros, as a file grown slot by slot has it.
  if (at + kSlotSize <= pending_.size())
    std::memset(pending_.data() + at + ItemRecord::kSize, 0, kSlotSize - ItemRecord::kSize);
  ++pending_count_;
  // Written as soon as one more slot would not fit.
  if (static_cast<size_t>(pending_count_) * kSlotSize + ItemRecord::kSize > gather_bytes_) return Flush();
  return Status::Ok();
}

Status LibraryRewrite::Put(int32_t slot, const ItemRecord& record) {
  uint8_t buf[ItemRecord::kSize];
  record.Encode(buf);
  return PutRaw(slot, buf);
}

Status LibraryRewrite::Commit(int32_t count, std::string_view version) {
  if (!file_) return Status::Error("The new library file beside " + target_ + " is not open.");
  if (count < 1) count = 1;
  if (Status s = Flush(); !s) return s;
  // The header goes in before the file takes the library's place, so no
  // station ever sees the new file without it.
  uint8_t buf[ItemRecord::kSize];
  ItemRecord first;
  ssize_t got = ReadFully(*file_, buf, ItemRecord::kSize, 0);
  if (got < 0) return WriteFailure(errno);
  first = got == static_cast<ssize_t>(ItemRecord::kSize) ? ItemRecord::Decode(buf) : library_.blank_record();
  ItemRecord old_first;
  bool lock_held = library_.EditMode;
  if (!lock_held && library_.ReadRecord(1, old_first) == ReadResult::Ok) lock_held = old_first.EditLock != kFalse;
  first.RecordCount = count;
  first.FormatVersion.set(version);
  first.EditLock = lock_held ? kTrue : kFalse;
  first.Encode(buf);
  if (!WriteFully(*file_, buf, ItemRecord::kSize, 0)) {
    Status s = WriteFailure(errno);
    Abort();
    return s;
  }
  if (!file_->sync()) {
    Status s = WriteFailure(errno);
    Abort();
    return s;
  }
  file_.reset();
  // The new file keeps the library's permissions, owner and attributes.
  if (int err = staged_.Seal(); err != 0) return WriteFailure(err);
  if (int err = staged_.PutInPlace(); err != 0) {
    Abort();
    return Status::Error("Could not put the new library file in place of " + target_ + ": " + std::strerror(err) +
                         ".  The library is as it was.");
  }
  const std::string path = library_.LibraryPath();
  if (Status s = library_.OpenLibraryFile(path); !s) return s;
  // The edit lock belonged to the file just replaced; the station keeps Edit mode on the new one.
  if (library_.EditMode) (void)library_.TakeStationEditLock();
  library_.set_record_count(count);
  return library_.SaveHeader();
}

void LibraryRewrite::Abort() {
  pending_count_ = 0;
  file_.reset();
  staged_.Abort();
}

}  // namespace vantrel
