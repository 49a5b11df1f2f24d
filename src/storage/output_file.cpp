// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel {
namespace {

// Collects output in memory and passes it to a staged temporary that replaces the target on
// commit. Open must succeed first; Write then appends through the buffer, WriteAt patches earlier
// bytes, and Commit flushes, seals and renames. A failed write sets failed_, after which Write,
// WriteAt and Commit refuse, so a file with a hole in it cannot be put in place. Pieces below this
// size are gathered to save system calls.
constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

// shown_name_ is built from the member target_, so target_ must stay declared before it.
OutputFile::OutputFile(std::filesystem::path target, FileOps& ops, LinkRule links)
    : target_(std::move(target)), shown_name_(target_.string()), ops_(ops), links_(links), staged_(ops) {}

OutputFile::~OutputFile() { Abort(); }

Status OutputFile::Failure(int err) const {
  return Status::Error("Could not write the file " + shown_name_ + ": " + std::strerror(err));
}

Status OutputFile::Open() {
  Result<std::filesystem::path> replaced = FileToReplace(target_, links_);
  if (!replaced.status)
    return Status::Error("Could not write the file " + shown_name_ + ": " + replaced.status.message() +
                         ".  It has been left as it is.");
  // From here target_ may name the file behind a link, while messages go on using shown_name_.
  target_ = std::move(replaced.outcome);
  struct stat st {};
  const bool exists = ::lstat(target_.c_str(), &st) == 0;
  if (exists && ops_.access(target_.string(), W_OK) != 0) return Failure(errno);
  if (int err = staged_.Create(target_); err != 0) return Failure(err);
  buffer_.reserve(kBufferSize);
  return Status::Ok();
}

Status OutputFile::WriteAll(const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ops_.write(staged_.fd(), data + done, size - done);
    // A signal that interrupts the call before any byte is written is no failure; the same piece
    // is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      return Failure(n == 0 ? ENOSPC : errno);
    }
    // Writes may be partial: if 60 of 100 bytes go out, the next turn sends the remaining 40 from
    // offset 60.
    done += static_cast<size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  return Status::Ok();
}

Status OutputFile::Flush() {
  Status s = WriteAll(buffer_.data(), buffer_.size());
  // Cleared even after a failure; the bytes are lost then, but failed_ already bars a commit.
  buffer_.clear();
  return s;
}

Status OutputFile::Write(std::string_view bytes) {
  if (staged_.fd() < 0 || failed_)
    return Status::Error("Could not write the file " + shown_name_ + ": it is not open.");
  if (buffer_.size() + bytes.size() > kBufferSize) {
    // Older bytes go out first to keep the order. With 60000 buffered, a piece of 10000 causes a
    // flush and is then buffered, while one of 70000 is written directly.
    if (Status s = Flush(); !s) return s;
    // A piece as large as the buffer goes out as it is, not copied first.
    if (bytes.size() >= kBufferSize) return WriteAll(bytes.data(), bytes.size());
  }
  buffer_.append(bytes);
  return Status::Ok();
}

Status OutputFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (staged_.fd() < 0 || failed_)
    return Status::Error("Could not write the file " + shown_name_ + ": it is not open.");
  // The end includes what is still buffered: 65536 bytes written and 100 waiting allow writes up
  // to 65636.
  if (offset + bytes.size() > written_ + buffer_.size())
    return Status::Error("Could not write the file " + shown_name_ + ": a write past its end.");
  // Without this flush the patch could land where buffered bytes belong, and the later flush would
  // overwrite it.
  if (Status s = Flush(); !s) return s;
  size_t done = 0;
  while (done < bytes.size()) {
    // pwrite leaves the file position alone, so the next append still continues at the end, and
    // written_ does not change.
    ssize_t n = ops_.pwrite(staged_.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return Failure(n == 0 ? ENOSPC : errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status OutputFile::Commit() {
  if (staged_.fd() < 0 || failed_)
    return Status::Error("Could not write the file " + shown_name_ + ": it is not open.");
  if (Status s = Flush(); !s) {
    Abort();
    return s;
  }
  int err = staged_.Seal();
  // Skipped when sealing failed, so the target is replaced only by a sealed file.
  if (err == 0) err = staged_.PutInPlace();
  if (err != 0) {
    Abort();
    return Failure(err);
  }
  return Status::Ok();
}

void OutputFile::Abort() {
  staged_.Abort();
  buffer_.clear();
}

}  // namespace vantrel
