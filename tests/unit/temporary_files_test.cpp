// SPDX-License-Identifier: GPL-3.0-or-later
// Temporaries of interrupted whole-file writes: named so a shared folder shows
// whose they are, and removed at start-up only when their process is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/startup.h"
#include "storage/file_commit.h"
#include "storage/safe_file.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::TempDir;

TEST(TemporaryFiles, NamesCarryHostAndProcess) {
  const std::string name = TemporaryName("/data/LIST.TXT", "shelf-pc.local", 4242, "7");
  EXPECT_EQ(name, "/data/LIST.TXT.~vantrel~shelf-pc.local~4242~7.tmp");
  auto owner = ParseTemporaryName(std::filesystem::path(name).filename().string());
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->host, "shelf-pc.local");
  EXPECT_EQ(owner->pid, 4242);
  // The names this process gives, random part and all, are known as its own.
  const std::string fresh = FreshTemporaryName("/data/LIST.TXT");
  owner = ParseTemporaryName(std::filesystem::path(fresh).filename().string());
  ASSERT_TRUE(owner) << fresh;
  EXPECT_EQ(owner->host, ThisHost());
  EXPECT_EQ(owner->pid, ::getpid());
  EXPECT_NE(fresh, FreshTemporaryName("/data/LIST.TXT"));
  for (const char* other :
       {"LIST.TXT", "notes.tmp", "LIST.TXT.tmp-12-0", "a.~vantrel~~12~0.tmp", "a.~vantrel~host~12.tmp",
        "a.~vantrel~host~x~0.tmp", "a.~vantrel~host~12~0x.tmp", "a.~vantrel~host~12~0.txt"})
    EXPECT_FALSE(ParseTemporaryName(other)) << other;
}

// A process id that surely ran and is gone.
long DeadPid() {
  // The child leaves through _exit, so the test output buffered before the fork is not flushed a
  // second time.
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  // Until it is waited for, an ended child stays a zombie and its id still counts as existing.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(TemporaryFiles, StartUpRemovesOnlyThisHostsDeadOnes) {
  TempDir dir;
  const std::filesystem::path d = dir.path();
  const std::string dead =
      std::filesystem::path(TemporaryName(d / "LIST.TXT", ThisHost(), DeadPid(), "0")).filename().string();
  const std::string alive =
      std::filesystem::path(TemporaryName(d / "ZOR.CFG", ThisHost(), ::getpid(), "3")).filename().string();
  const std::string other_host =
      std::filesystem::path(TemporaryName(d / "ZOR.CFG", ThisHost() + "-other", DeadPid(), "1")).filename().string();
  for (const std::string& f : {dead, alive, other_host, std::string("LIST.TXT"), std::string("notes.tmp")})
    testing::WriteBytes((d / f).string(), "x");

  Settings settings;
  testing::ScriptedPrompts prompts([](const std::string& m) { ADD_FAILURE() << m; });
  PrepareStartupFiles(d, settings, prompts);
  std::set<std::string> left = FilesIn(d);
  EXPECT_FALSE(left.count(dead));
  for (const std::string& f : {alive, other_host, std::string("LIST.TXT"), std::string("notes.tmp")})
    EXPECT_TRUE(left.count(f)) << f;
}

// In a folder others write to, a file named like a dead process's temporary
// may be anyone's: only the running user's own files go, and never a link.
TEST(TemporaryFiles, OnlyTheRunningUsersOwnDeadTemporariesAreRemoved) {
  TempDir dir;
  const std::filesystem::path d = dir.path();
  const std::filesystem::path dead = TemporaryName(d / "LIST.TXT", ThisHost(), DeadPid(), "0");
  const std::filesystem::path link = TemporaryName(d / "ZOR.CFG", ThisHost(), DeadPid(), "1");
  testing::WriteBytes(dead.string(), "x");
  testing::WriteBytes((d / "theirs.txt").string(), "their own words");
  std::filesystem::create_symlink(d / "theirs.txt", link);
  const uid_t us = RunningUser();
  const uid_t someone_else = us + 1;

  // As another user sees them: none is theirs.
  EXPECT_EQ(RemoveStaleTemporaries(d, ProcessAlive, someone_else), 0);
  EXPECT_TRUE(std::filesystem::exists(dead));
  // As the user who made them: the file goes, the link stays (ours are never links).
  EXPECT_EQ(RemoveStaleTemporaries(d, ProcessAlive, us), 1);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::ReadBytes((d / "theirs.txt").string()), "their own words");
}

// A whole-file write leaves nothing behind, and its temporary is recognisable
// while it exists.
TEST(TemporaryFiles, ReplaceLeavesNoTemporary) {
  TempDir dir;
  const std::filesystem::path target = dir.path() / "LIST.TXT";
  ASSERT_TRUE(ReplaceFileContents(target, "one\r\n"));
  // The first write creates the target and this one replaces an existing file; neither may leave a
  // temporary.
  ASSERT_TRUE(ReplaceFileContents(target, "two\r\n"));
  EXPECT_EQ(FilesIn(dir.path()), std::set<std::string>{"LIST.TXT"});
  EXPECT_EQ(testing::ReadBytes(target.string()), "two\r\n");
}

}  // namespace
}  // namespace vantrel
