// SPDX-License-Identifier: GPL-3.0-or-later
// The edit lock as a file beside the library, for folders without byte-range
// locks: who holds it, when one left behind is taken over, and names planted
// at its place.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "storage/edit_claim.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using LockResult = EditClaim::LockResult;
using testing::ReadBytes;
using testing::WriteBytes;

// Machine "here", booted as "boot-1", where the processes in `running` run
// (number -> start) and the clock stands at `now`.
struct World {
  std::map<long, long long> running;
  int64_t now = 1'000'000;
  EditClaimWorld Of(long pid) const {
    EditClaimWorld w;
    w.host = "here";
    w.pid = pid;
    w.boot = "boot-1";
    w.started = running.count(pid) ? running.at(pid) : -1;
    w.alive = [this](long p) { return running.count(p) > 0; };
    w.started_of = [this](long p) -> std::optional<long long> {
      if (!running.count(p)) return std::nullopt;
      return running.at(p);
    };
    w.now = [this] { return now; };
    return w;
  }
};

struct ClaimFixture {
  testing::TempDir dir;
  std::string library = dir.file("SHARED.ZOR");
  std::string claim = EditClaim::PathFor(library);
  World world{{{100, 5000}, {200, 7000}}};
};

TEST(EditClaim, OneStationHoldsItUntilItLetsGo) {
  ClaimFixture f;
  EditClaim a(f.world.Of(100)), b(f.world.Of(200));
  ASSERT_EQ(a.Take(f.library), LockResult::Ok);
  EXPECT_EQ(a.Take(f.library), LockResult::Ok);  // taken again while held: still this one's
  EXPECT_EQ(b.Take(f.library), LockResult::Busy);
  EXPECT_EQ(b.holder().pid, 100);
  EXPECT_TRUE(b.holder_on_this_machine());
  EXPECT_EQ(b.HeldElsewhere(f.library), LockResult::Busy);
  EXPECT_EQ(a.HeldElsewhere(f.library), LockResult::Ok);
  const std::optional<EditClaimHolder> written = ParseEditClaim(ReadBytes(f.claim));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->host, "here");
  EXPECT_EQ(written->started, 5000);
  EXPECT_EQ(written->since, f.world.now);
  a.Release();
  EXPECT_FALSE(fs::exists(f.claim));
  EXPECT_EQ(b.Take(f.library), LockResult::Ok);
}

// What a file left at the name says decides whether it is taken over.
TEST(EditClaim, AFileLeftByAStationThatStoppedIsTakenOverAndALiveOneIsNot) {
  auto text = [](const std::string& host, long pid, const std::string& boot, long long started) {
    return EditClaimText({host, pid, boot, started, 999'000});
  };
  struct Case {
    const char* what;
    std::string bytes;
    int64_t age;  // seconds since the file was last written
    LockResult result;
  } cases[] = {
      {"a process of this machine that runs", text("here", 200, "boot-1", 7000), 0, LockResult::Busy},
      {"the same after a day", text("here", 200, "boot-1", 7000), 86400, LockResult::Busy},
      {"a process of this machine that ended", text("here", 300, "boot-1", 7000), 0, LockResult::Ok},
      {"its number taken since by another process", text("here", 200, "boot-1", 6000), 0, LockResult::Ok},
      {"a process of an earlier boot", text("here", 200, "boot-0", 7000), 0, LockResult::Ok},
      {"another machine's process", text("there", 300, "boot-9", 7000), 86400, LockResult::Busy},
      {"a file naming no holder, just made", "Vantrel edit lock\nhost=he", 0, LockResult::Busy},
      {"a file naming no holder, older than a minute", "", kEditClaimUnnamedAge + 1, LockResult::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClaimFixture f;
    WriteBytes(f.claim, c.bytes);
    struct stat st {};
    ASSERT_EQ(::stat(f.claim.c_str(), &st), 0);
    f.world.now = static_cast<int64_t>(st.st_mtim.tv_sec) + c.age;
    EditClaim mine(f.world.Of(100));
    EXPECT_EQ(mine.HeldElsewhere(f.library), c.result == LockResult::Ok ? LockResult::Ok : LockResult::Busy);
    EXPECT_EQ(mine.Take(f.library), c.result) << mine.status().message();
    const std::optional<EditClaimHolder> now = ParseEditClaim(ReadBytes(f.claim));
    if (c.result == LockResult::Ok) {
      ASSERT_TRUE(now);
      EXPECT_EQ(now->pid, 100);  // its own in place of the one left behind
    } else {
      EXPECT_EQ(ReadBytes(f.claim), c.bytes);
      EXPECT_EQ(mine.holder_on_this_machine(), c.bytes.find("host=here\n") != std::string::npos);
    }
    // Nothing moved aside is left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
  }
}

// The name may have been planted: nothing there is followed, waited on or
// removed; each is refused with a message that names it.
TEST(EditClaim, NamesPlantedAtItsPlaceAreRefusedUntouched) {
  struct Case {
    const char* what;
    std::function<void(const ClaimFixture&)> plant;
    const char* said;
  } cases[] = {
      {"a link to a file outside", [](const ClaimFixture& f) { fs::create_symlink(f.dir.file("outside"), f.claim); },
       "is a link"},
      {"a link to nowhere", [](const ClaimFixture& f) { fs::create_symlink(f.dir.file("nowhere"), f.claim); },
       "is a link"},
      {"a FIFO", [](const ClaimFixture& f) { ASSERT_EQ(::mkfifo(f.claim.c_str(), 0644), 0); }, "is a FIFO"},
      {"a folder", [](const ClaimFixture& f) { fs::create_directory(f.claim); }, "is a folder"},
      {"a socket",
       [](const ClaimFixture& f) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(f.claim.size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, f.claim.c_str());
         ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(s);
       },
       "is a socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClaimFixture f;
    WriteBytes(f.dir.file("outside"), "someone's file");
    c.plant(f);
    EditClaim mine(f.world.Of(100));
    EXPECT_EQ(mine.Take(f.library), LockResult::Error);
    EXPECT_NE(mine.status().message().find(f.claim + " beside the library " + c.said), std::string::npos)
        << mine.status().message();
    EXPECT_EQ(mine.HeldElsewhere(f.library), LockResult::Error);
    mine.Release();
    EXPECT_EQ(ReadBytes(f.dir.file("outside")), "someone's file");
    struct stat st {};
    EXPECT_EQ(::lstat(f.claim.c_str(), &st), 0) << "the planted name was removed";
    EXPECT_FALSE(fs::exists(f.dir.file("nowhere")));
  }
}

// Two stations find the same file left behind: the first to move it away
// makes its own, and the second, moving that one by mistake, puts it back
// and is told it is held.
TEST(EditClaim, OfTwoStationsTakingOverOneFileLeftBehindOneHoldsIt) {
  ClaimFixture f;
  WriteBytes(f.claim, EditClaimText({"here", 300, "boot-1", 1, 0}));  // process 300 has ended
  EditClaim first(f.world.Of(200));
  EditClaimWorld second_world = f.world.Of(100);
  second_world.before_break = [&] { EXPECT_EQ(first.Take(f.library), LockResult::Ok); };
  EditClaim second(second_world);
  EXPECT_EQ(second.Take(f.library), LockResult::Busy);
  EXPECT_EQ(second.holder().pid, 200);
  EXPECT_TRUE(first.held());
  EXPECT_EQ(ParseEditClaim(ReadBytes(f.claim))->pid, 200);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator()), 1);
  first.Release();  // still its own file: removed
  EXPECT_FALSE(fs::exists(f.claim));
}

// A station whose file was taken over (judged left behind) and replaced
// removes only its own on letting go, never the one made since.
TEST(EditClaim, LettingGoLeavesAFileAnotherStationMadeSince) {
  ClaimFixture f;
  EditClaim a(f.world.Of(100));
  ASSERT_EQ(a.Take(f.library), LockResult::Ok);
  fs::remove(f.claim);
  EditClaim b(f.world.Of(200));
  ASSERT_EQ(b.Take(f.library), LockResult::Ok);
  a.Release();
  EXPECT_EQ(ParseEditClaim(ReadBytes(f.claim))->pid, 200);
}

}  // namespace
}  // namespace vantrel
