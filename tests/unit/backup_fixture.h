// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the backup tests share: a prompt double that swaps media as the user
// would, libraries of numbered records, and media in a test's folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

#include "exchange/backup.h"
#include "support/failing_file_ops.h"
#include "support/fake_drives.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

namespace fs = std::filesystem;

// Answers each message in turn, after running the step's action (a diskette
// swapped, a file cut short), and checks how each message begins.
class MediaPrompts : public Prompts {
 public:
  struct Step {
    std::string starts;
    Answer answer;
    std::function<void()> action;
  };
  std::deque<Step> steps;
  std::vector<std::string> shown;
  std::vector<Icon> icons;
  std::vector<Buttons> buttons;

  MediaPrompts& expect(std::string starts, Answer answer = Answer::Ok, std::function<void()> action = {}) {
    steps.push_back({std::move(starts), answer, std::move(action)});
    return *this;
  }
  Answer message(const std::string& text, Icon icon, Buttons b, const std::string&) override {
    shown.push_back(text);
    icons.push_back(icon);
    buttons.push_back(b);
    if (steps.empty()) {
      ADD_FAILURE() << "unexpected message: " << text;
      return Answer::Cancel;
    }
    Step s = std::move(steps.front());
    steps.pop_front();
    EXPECT_EQ(text.substr(0, s.starts.size()), s.starts) << "message: " << text;
    if (s.action) s.action();
    return s.answer;
  }
  std::string input(const std::string& p, const std::string&, const std::string&) override {
    ADD_FAILURE() << "unexpected input box: " << p;
    return {};
  }
  std::string file_dialog(const FileDialogRequest&) override {
    ADD_FAILURE() << "unexpected file dialog";
    return {};
  }
};

inline std::string LibraryOf(int n, const std::string& prefix = "Title ", std::string_view version = "5.2") {
  std::vector<std::string> slots;
  for (int i = 1; i <= n; ++i) {
    RecordBytes r = RecordBytes::Blank().title(prefix + std::to_string(i)).artist("Artist " + std::to_string(i));
    if (i == 1) r.record_count(n).format_version(version).edit_lock(true);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

class BackupTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* d : {"lib", "disk1", "disk2", "disk3", "folder"}) fs::create_directory(dir.path() / d);
    drives.diskettes[0].label = "";  // no label: the messages name it "drive A:"
    drives.diskettes[0].folder = disk(1);
  }
  std::string disk(int k) const { return dir.file("disk" + std::to_string(k)); }
  std::string lib_path() const { return dir.file("lib/RECORDS.ZOR"); }
  void OpenLibrary(const std::string& bytes) {
    library.Close();
    WriteBytes(lib_path(), bytes);
    ASSERT_TRUE(library.OpenLibraryFile(lib_path()));
    library.EditMode = true;
  }
  // Writes go through files on which a diskette is as full as its capacity.
  BackupRequest Request() { return Request(disk_ops); }
  BackupRequest Request(FileOps& ops) { return {library, drives, 'A', prompts, progress, ops, "SET1"}; }
  // The insert prompt for medium n with diskette k put into drive A: first.
  void Insert(int n, int k, Answer answer = kInsertGoOn) {
    prompts.expect("Insert diskette # " + std::to_string(n) + " into drive A:", answer,
                   [this, k] { drives.diskettes[0].folder = disk(k); });
  }
  std::string File(int k, int n) const { return ReadBytes(disk(k) + "/" + BackupFileName(n)); }
  void Verify() {
    EXPECT_TRUE(prompts.steps.empty()) << prompts.steps.size() << " messages not shown, next: "
                                       << (prompts.steps.empty() ? "" : prompts.steps.front().starts);
  }

  TempDir dir;
  FakeDrives drives;
  DisketteOps disk_ops{drives};
  Library library;
  MediaPrompts prompts;
  RecordingProgress progress;
};

}  // namespace vantrel::testing
