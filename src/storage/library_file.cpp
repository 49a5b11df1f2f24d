#include "storage/library_file.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace vantrel {

Library::Library(FileOpener opener) : opener_(std::move(opener)) {}
Library::~Library() = default;

int32_t Library::CountFromLength(int64_t length) {
  if (length < 0) length = 0;
  int64_t n = length / kSlotSize + 1;
  return n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                 : static_cast<int32_t>(n);
}

Status Library::OpenLibraryFile(const std::string& path) {
  std::string error;
  auto file = opener_(path, true, &error);
  if (!file) return Status::Error("Cannot open the library file " + path + ": " + error);
  file_ = std::move(file);
  path_ = path;
  CurrentRecord = 1;
  ItemRecord first;
  ReadResult r = ReadRecord(1, first);
  if (r == ReadResult::Error) {
    std::string message = "Cannot read the library file " + path + ": " + last_error_;
    Close();
    return Status::Error(message);
  }
  if (r == ReadResult::EndOfFile) {
    // An empty (new) file: the caller decides whether to write a first record.
    count_ = 1;
    return Status::Ok();
  }
  count_ = first.RecordCount;
  if (count_ < 1) {
    count_ = CountFromLength(FileLength());
    return SaveHeader();
  }
  return Status::Ok();
}

void Library::Close() {
  file_.reset();
  path_.clear();
  count_ = 0;
  CurrentRecord = 1;
}

ReadResult Library::ReadRaw(int32_t n, uint8_t* buf) {
  if (!file_ || n < 1) {
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::EndOfFile;
  }
  ssize_t got = ReadFully(*file_, buf, ItemRecord::kSize, SlotOffset(n));
  if (got < 0) {
    last_error_ = std::strerror(errno);
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::Error;
  }
  if (static_cast<size_t>(got) < ItemRecord::kSize) {
    // A slot cut short counts as not there at all.
    std::memset(buf, 0, ItemRecord::kSize);
    return ReadResult::EndOfFile;
  }
  return ReadResult::Ok;
}

ReadResult Library::ReadRecord(int32_t n, ItemRecord& out) {
  uint8_t buf[ItemRecord::kSize];
  ReadResult r = ReadRaw(n, buf);
  ItemRecord::DecodeInto(buf, out);
  return r;
}

Status Library::WriteError(int32_t n, int err) const {
  return Status::Error("Could not write record " + std::to_string(n) + " of the library file " +
                       path_ + ": " + std::strerror(err));
}

Status Library::WriteRaw(int32_t n, const uint8_t* buf) {
  if (!file_) return Status::Error("No library file is open.");
  if (n < 1) return Status::Error("Record number " + std::to_string(n) + " is not in the library.");
  if (!WriteFully(*file_, buf, ItemRecord::kSize, SlotOffset(n))) return WriteError(n, errno);
  return Status::Ok();
}

Status Library::WriteRecord(int32_t n, const ItemRecord& record) {
  uint8_t buf[ItemRecord::kSize];
  record.Encode(buf);
  return WriteRaw(n, buf);
}

Status Library::SaveHeader() {
  if (!EditMode || !file_) return Status::Ok();
  ItemRecord first;
  if (ReadRecord(1, first) == ReadResult::Error)
    return Status::Error("Cannot read the library file " + path_ + ": " + last_error_);
  first.RecordCount = count_;
  first.FormatVersion.set(kProgramVersion);
  first.EditLock = kTrue;
  return WriteRecord(1, first);
}

Status Library::AppendBlankRecord() {
  if (count_ == std::numeric_limits<int32_t>::max())
    return Status::Error("The library cannot hold any more records.");
  // The new slot is written before the header counts it, so a failure at either
  // step leaves the file's count and the live records as they were.
  const int32_t n = count_ + 1;
  if (Status s = WriteRecord(n, blank_); !s) return s;
  count_ = n;
  if (Status s = SaveHeader(); !s) {
    --count_;
    return s;
  }
  CurrentRecord = count_;
  return Status::Ok();
}

Status Library::DeleteRecord(Progress& progress) {
  if (count_ < 2) {
    ItemRecord r = blank_;
    r.RecordCount = 1;
    count_ = 1;
    CurrentRecord = 1;
    if (Status s = WriteRecord(1, r); !s) return s;
    return SaveHeader();
  }
  const int32_t n = CurrentRecord;
  if (n < 1 || n > count_)
    return Status::Error("Record number " + std::to_string(n) + " is not in the library.");
  if (n < count_) {
    ProgressScope scope(progress, "Deleting and Re-Indexing...");
    uint8_t buf[ItemRecord::kSize];
    for (int32_t i = n; i <= count_; ++i) {
      progress.step(i, count_);
      // Behind the end of the file there is nothing to copy: the slot keeps its old
      // data, and so does every slot after it (a count larger than the file holds
      // ends the shift here rather than reading nothing for the rest of the count).
      if (i == std::numeric_limits<int32_t>::max()) break;
      ReadResult r = ReadRaw(i + 1, buf);
      if (r == ReadResult::Error)
        return Status::Error("Cannot read the library file " + path_ + ": " + last_error_);
      if (r == ReadResult::EndOfFile) break;
      if (Status s = WriteRaw(i, buf); !s) return s;
    }
  } else {
    CurrentRecord = n - 1;
  }
  if (count_ > 1) --count_;
  if (CurrentRecord > count_) CurrentRecord = count_;
  return SaveHeader();
}

Status Library::CreateLibraryFile(const std::string& path) {
  Close();
  std::string error;
  auto file = opener_(path, true, &error);
  if (!file) return Status::Error("Cannot create the library file " + path + ": " + error);
  // Up to 2 bytes count as no file at all; anything longer may be someone's library.
  if (file->size() > 2)
    return Status::Error("Cannot create the library file " + path + ": the file already exists.");
  file_ = std::move(file);
  path_ = path;
  count_ = 1;
  CurrentRecord = 1;
  ItemRecord first = blank_;
  if (Status s = WriteRecord(1, first); !s) return s;
  first.EditLock = kFalse;
  first.RecordCount = 1;
  first.FormatVersion.set(kProgramVersion);
  return WriteRecord(1, first);
}

Status Library::SetEditLock(bool on) {
  ItemRecord first;
  if (ReadRecord(1, first) == ReadResult::Error)
    return Status::Error("Cannot read the library file " + path_ + ": " + last_error_);
  first.EditLock = on ? kTrue : kFalse;
  return WriteRecord(1, first);
}

Status Library::TakeEditLock() { return SetEditLock(true); }
Status Library::ReleaseEditLock() { return SetEditLock(false); }

ReadResult Library::RefreshRecordCount() {
  ItemRecord first;
  ReadResult r = ReadRecord(1, first);
  if (r == ReadResult::Ok && first.RecordCount >= 1) count_ = first.RecordCount;
  return r;
}

int64_t Library::FileLength() { return file_ ? file_->size() : 0; }

}  // namespace vantrel
