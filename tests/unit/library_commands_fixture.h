// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the library file command tests share: libraries built byte by byte and
// a library opened in Edit mode over an opener that refuses as a user is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exchange/library_commands.h"
#include "support/crash_file.h"
#include "support/failing_file.h"
#include "support/failing_file_ops.h"
#include "support/fake_drives.h"
#include "support/permission_bits.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

// Not in an unnamed namespace: both test files share one fixture class, as the
// test framework asks of one test suite.
namespace vantrel::library_commands_testing {

using testing::FailingFileOps;
using testing::FakeDrives;
using testing::LibraryBytes;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::TempDir;
using testing::WriteBytes;

// Records titled PREFIX1..PREFIXn, record 1 carrying the count `count` (n when 0)
// and the given lock; `stale` more slots follow with old data.
inline std::string Library(const std::string& prefix, int n, int stale = 0, bool lock = false, int count = 0,
                           const std::string& version = "5.2") {
  std::vector<std::string> slots;
  for (int i = 1; i <= n + stale; ++i) {
    RecordBytes r = RecordBytes::Blank().title(prefix + std::to_string(i)).times_borrowed(i).value(i * 1.25);
    if (i > n) r.title("stale " + std::to_string(i));
    if (i == 1) r.record_count(count ? count : n).edit_lock(lock).format_version(version);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

inline std::string Slot(const std::string& file, int n) {
  size_t off = static_cast<size_t>(n - 1) * 1500;
  return off < file.size() ? file.substr(off, 1357) : std::string();
}

inline ItemRecord Decoded(const std::string& slot) {
  return ItemRecord::Decode(reinterpret_cast<const uint8_t*>(slot.data()));
}

inline int64_t LibraryLength(int slots) { return (slots - 1) * 1500 + 1357; }

class LibraryCommandsTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedPrompts prompts{[](const std::string& m) { ADD_FAILURE() << m; }};
  RecordingProgress progress;
  FakeDrives drives;
  // Permission bits stop the tests as they stop a user, even when run as root.
  vantrel::Library library{testing::OrdinaryUserOpener()};
  std::string lib_path = dir.file("open.ZOR");

  // The open library: `bytes` at open.ZOR, opened in Edit mode with the lock held.
  void OpenLibrary(const std::string& bytes, vantrel::Library& into) {
    WriteBytes(lib_path, bytes);
    ASSERT_TRUE(into.OpenLibraryFile(lib_path));
    into.EditMode = true;
    ASSERT_TRUE(into.TakeEditLock());
  }
  void OpenLibrary(const std::string& bytes) { OpenLibrary(bytes, library); }
  std::string Bytes() { return ReadBytes(lib_path); }
  void TearDown() override { prompts.verify(); }
};

}  // namespace vantrel::library_commands_testing
