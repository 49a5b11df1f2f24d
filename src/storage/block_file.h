// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positioned reads and writes on an open file, shared with other processes
// (no operating-system lock). Tests put a failing file in its place.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/status.h"

namespace vantrel {

class BlockFile {
 public:
  virtual ~BlockFile() = default;
  // As pread/pwrite: bytes transferred, or -1 with errno set.
  virtual ssize_t read_at(void* buf, size_t n, int64_t offset) = 0;
  virtual ssize_t write_at(const void* buf, size_t n, int64_t offset) = 0;
  virtual int64_t size() = 0;  // -1 on failure
  virtual bool sync() = 0;
  // False when the file was opened for reading only (the user may not write it).
  virtual bool writable() const { return true; }
  // Whether reads may be made from two threads at once (a pass over the file
  // read in two halves); a file that counts its calls, as some tests' do, says no.
  virtual bool concurrent_reads() const { return false; }
  // Whether `path` still names this open file; false once another file has
  // been renamed over it (another station rewrote the library).
  virtual bool same_file_as(const std::string& path) {
    (void)path;
    return true;
  }

  // Advisory byte-range locks of this open file (Linux open-file-description
  // locks: two opens of one path conflict even within one process, as two
  // stations do), never waiting.
  enum class LockKind { Shared, Exclusive, Unlock };
  enum class LockResult { Ok, Busy, Unsupported, Error };
  virtual LockResult lock(int64_t offset, LockKind kind) {
    (void)offset;
    (void)kind;
    return LockResult::Unsupported;
  }
  // Whether another open file holds a lock at `offset` that an exclusive lock would meet.
  virtual LockResult locked_elsewhere(int64_t offset) {
    (void)offset;
    return LockResult::Unsupported;
  }
};

// As open(2); tests put one in its place that refuses as the permission bits
// refuse an ordinary user.
using OpenCall = int (*)(const char* path, int flags, mode_t mode);
int SystemOpen(const char* path, int flags, mode_t mode);

class PosixFile : public BlockFile {
 public:
  // Opens for reading and writing (creating the file when `create`), or read-only
  // when writing is refused and `allow_read_only`. On failure the file is null
  // and the status gives the reason ("Permission denied").
  static Result<std::unique_ptr<PosixFile>> Open(const std::string& path, bool create, bool allow_read_only = false,
                                                 OpenCall open = SystemOpen);
  // Opens for reading only, whatever the file's permissions; never creates.
  static Result<std::unique_ptr<PosixFile>> OpenReadOnly(const std::string& path);
  ~PosixFile() override;
  ssize_t read_at(void* buf, size_t n, int64_t offset) override;
  ssize_t write_at(const void* buf, size_t n, int64_t offset) override;
  int64_t size() override;
  bool sync() override;
  bool read_only() const { return read_only_; }
  bool writable() const override { return !read_only_; }
  bool concurrent_reads() const override { return true; }
  bool same_file_as(const std::string& path) override;
  LockResult lock(int64_t offset, LockKind kind) override;
  LockResult locked_elsewhere(int64_t offset) override;

 private:
  explicit PosixFile(int fd, bool ro) : fd_(fd), read_only_(ro) {}
  static Result<std::unique_ptr<PosixFile>> Adopt(int fd, bool ro);
  int fd_;
  bool read_only_;
};

// How a library gets at its file; tests substitute one that fails on demand.
// The file, or null with the reason in the status.
using OpenedFile = Result<std::unique_ptr<BlockFile>>;
using FileOpener = std::function<OpenedFile(const std::string& path, bool create)>;
// A library the user may only read opens read-only (it is then shown in View mode).
FileOpener PosixFileOpener(OpenCall open = SystemOpen);
// For inspecting a library without any chance of writing to it; `create` is ignored.
FileOpener ReadOnlyFileOpener();

// Whole-buffer transfers that retry short transfers and interrupted calls.
// read_fully returns the number of bytes read before the end of the file.
ssize_t ReadFully(BlockFile& f, void* buf, size_t n, int64_t offset);
bool WriteFully(BlockFile& f, const void* buf, size_t n, int64_t offset);

}  // namespace vantrel
