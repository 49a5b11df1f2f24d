// SPDX-License-Identifier: GPL-3.0-or-later
// Temporaries in a folder others may write to. A file or link planted at the
// name a command will use for its temporary is never followed and never takes
// the library's place; the temporary is as private as the file it replaces;
// and what a killed command left behind goes at the next write in that folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/csv_import.h"
#include "lists/library_sort.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"
#include "storage/output_file.h"
#include "storage/safe_file.h"
#include "support/edited_library.h"
#include "support/record_bytes.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

// A process id that surely ran and is gone.
long DeadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  // Waiting reaps the child; a zombie's id would still look like a running process.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// The umask belongs to the whole process, so it is put back even when an ASSERT leaves the test
// early.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

// Uses lstat, so a link standing in the library's place is reported as a link and fails the
// S_ISREG checks, where stat would describe the file behind it.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// Opens like the program does, and notes the permissions of every file it opens
// other than the library itself: those of the staged temporary.
FileOpener NotingOpener(std::shared_ptr<std::vector<mode_t>> staged) {
  // The list is shared by value, so it stays valid in whatever copy of the opener outlives this
  // call.
  return [staged](const std::string& path, bool create) -> OpenedFile {
    OpenedFile opened = PosixFileOpener()(path, create);
    struct stat st {};
    // The mode is taken as soon as the file is open, before the caller can write to it; a later
    // chmod to 0600 could not hide a file that began as 0644.
    if (opened.outcome && fs::path(path).filename() != "LIB.ZOR" && ::stat(path.c_str(), &st) == 0)
      staged->push_back(st.st_mode & 07777);
    return opened;
  };
}

// Opens the file afresh and read-only, so the titles come from the disk and not from the state of
// the library object that ran the command.
std::vector<std::string> TitlesIn(const std::string& path) {
  Library library(ReadOnlyFileOpener());
  EXPECT_TRUE(OpenForInspection(library, path));
  std::vector<std::string> out;
  ItemRecord r;
  for (int32_t n = 1; n <= library.record_count(); ++n) {
    EXPECT_EQ(library.ReadRecord(n, r), ReadResult::Ok);
    out.emplace_back(r.Title.trimmed_right());
  }
  return out;
}

// What a link planted in the folder points at, and what it holds beforehand.
struct Plant {
  const char* name;
  const char* points_at;  // beside the library
  const char* holds;      // null: the link dangles
};
// Following either link does its own damage: creating through the dangling one would make
// elsewhere.ZOR appear, and writing through the other would destroy the text in theirs.txt.
constexpr Plant kPlants[] = {
    {"a dangling link", "elsewhere.ZOR", nullptr},
    {"a link to someone's file", "theirs.txt", "their own words\r\n"},
};

void ExpectPlantUntouched(const fs::path& dir, const std::string& link, const Plant& plant) {
  // With an error code, a link that has been removed or replaced by a plain file shows up as a
  // failed expectation instead of an exception.
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink(link, ec), dir / plant.points_at) << ec.message();
  if (plant.holds) {
    EXPECT_EQ(ReadBytes((dir / plant.points_at).string()), plant.holds);
  } else {
    EXPECT_FALSE(fs::exists(dir / plant.points_at));
  }
}

void PlantLink(const fs::path& dir, const std::string& link, const Plant& plant) {
  if (plant.holds) WriteBytes((dir / plant.points_at).string(), plant.holds);
  // Throws if the name is already taken, so a test cannot go on without its link in place.
  fs::create_symlink(dir / plant.points_at, link);
}

// Plants the link at the name of the first temporary the writer asks for,
// just before it is created: as if someone had guessed the name.
class PlantingFileOps : public FileOps {
 public:
  explicit PlantingFileOps(std::function<void(const std::string& name)> plant) : plant_(std::move(plant)) {}
  int create_exclusive(const std::string& path, mode_t mode) override {
    if (plant_) std::exchange(plant_, nullptr)(path);
    return FileOps::create_exclusive(path, mode);
  }

 private:
  std::function<void(const std::string&)> plant_;
};

struct Command {
  const char* name;
  std::function<Status(Library& library, FileOps& ops)> run;
  std::vector<std::string> titles;  // afterwards
};

TEST(TemporarySafety, ALinkPlantedAtTheRewritesNameNeverBecomesTheLibrary) {
  const Command commands[] = {
      {"sort",
       [](Library& library, FileOps& ops) {
         testing::RecordingProgress progress;
         Result<SortOutcome> r = SortLibrary(library, SortKeys{ItemField::Title, std::nullopt, true}, progress, ops);
         EXPECT_EQ(r.outcome, SortOutcome::Sorted);
         return r.status;
       },
       {"old 3", "old 2", "old 1"}},
      {"CSV import",
       [](Library& library, FileOps& ops) {
         testing::RecordingProgress progress;
         const std::vector<CsvMatch> matches{{1, CsvTarget::Title}};
         CsvImportRequest q{library,  "list.csv", matches, CsvEncoding::Windows1252, false, false,
                            progress, nullptr,    ops};
         q.open = [](const std::filesystem::path&) {
           return Result<std::unique_ptr<CsvSource>>{std::make_unique<CsvMemorySource>("one,x\r\ntwo,x\r\n"),
                                                     Status::Ok()};
         };
         return ImportCsvRecords(q).status;
       },
       {"one", "two"}},
  };
  UmaskScope umask(022);
  for (const Command& c : commands) {
    for (const Plant& plant : kPlants) {
      SCOPED_TRACE(std::string(c.name) + ", " + plant.name);
      auto staged = std::make_shared<std::vector<mode_t>>();
      testing::EditedLibrary f(3, NotingOpener(staged));
      ASSERT_EQ(::chmod(f.path.c_str(), 0600), 0);
      std::string link;
      PlantingFileOps ops([&](const std::string& name) {
        link = name;
        PlantLink(f.dir.path(), link, plant);
      });

      Status s = c.run(f.library, ops);
      ASSERT_TRUE(s) << s.message();
      EXPECT_TRUE(S_ISREG(ModeOf(f.path)));
      EXPECT_EQ(ModeOf(f.path) & 07777, 0600u);
      EXPECT_EQ(f.Titles(), c.titles);
      EXPECT_EQ(TitlesIn(f.path), c.titles);
      ASSERT_FALSE(link.empty());
      ExpectPlantUntouched(f.dir.path(), link, plant);
      // Staged as private as the library it replaces, from its first byte.
      ASSERT_FALSE(staged->empty());
      for (mode_t m : *staged) EXPECT_EQ(m, 0600u);
    }
  }
}

struct ToolRun {
  // Stays -1 when the pipe cannot be made and the tool is never started.
  int exit_code = -1;
  std::string err;
};

// Runs vantrel-tool; `before_start` is called with the tool's process id
// before the tool itself starts.
ToolRun RunTool(const TempDir& dir, std::vector<std::string> args,
                const std::function<void(pid_t)>& before_start = nullptr) {
  const std::string err_path = dir.file("tool.err");
  // The pipe holds the child back. It blocks reading one byte while the parent, which already
  // knows its process id, plants files under names containing that id. As execv keeps the id, the
  // tool then meets them.
  int go[2];
  if (::pipe(go) != 0) return {};
  args.insert(args.begin(), VANTREL_TOOL_PATH);
  // Built before the fork. The pointers reach into the strings of args, which must not change from
  // here on, and execv needs the closing null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(go[1]);
    char c;
    // If the pipe closes without a byte, the read returns 0 and the child ends instead of starting
    // the tool. Exit code 126 stands for a failed preparation, 127 for a failed execv.
    if (::read(go[0], &c, 1) != 1) ::_exit(126);
    int out = ::open("/dev/null", O_WRONLY);
    // Errors go to a file, so the tool cannot block on a full pipe while the parent only waits for
    // it.
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(VANTREL_TOOL_PATH, argv.data());
    ::_exit(127);
  }
  ::close(go[0]);
  if (before_start) before_start(pid);
  EXPECT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ToolRun run;
  // A tool ended by a signal gets 128 plus the signal's number, as in a shell: SIGKILL, 9, gives
  // 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = ReadBytes(err_path);
  return run;
}

std::string ThreeRecords() {
  std::vector<std::string> records;
  for (const char* t : {"Bravo", "Alpha", "Charlie"}) records.push_back(RecordBytes::Blank().title(t));
  RecordBytes first = RecordBytes::Blank().title("Bravo").record_count(3);
  // The count is set in the first record only, so that one is built again with it.
  records[0] = first;
  return testing::LibraryBytes(records);
}

// Anyone who can write the folder and guess the tool's process id can plant
// names for it before it starts; its staged write must still find one of its own.
TEST(TemporarySafety, AHundredNamesPlantedForTheToolsProcessDoNotStopItsWrite) {
  TempDir dir;
  const std::string path = dir.file("LIB.ZOR");
  WriteBytes(path, ThreeRecords());
  std::vector<std::string> planted;
  ToolRun run = RunTool(dir, {"sort", path, "--by", "Title"}, [&](pid_t tool) {
    // The names a counting scheme would take first: the links among them
    // are never followed either.
    for (int n = 0; n < 100; ++n) {
      planted.push_back(TemporaryName(path, ThisHost(), tool, std::to_string(n)));
      if (n < 2) {
        PlantLink(dir.path(), planted.back(), kPlants[n]);
      } else {
        WriteBytes(planted.back(), "planted");
      }
    }
  });
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(S_ISREG(ModeOf(path)));
  EXPECT_EQ(TitlesIn(path), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  for (int n = 0; n < 2; ++n) ExpectPlantUntouched(dir.path(), planted[n], kPlants[n]);
  for (size_t n = 2; n < planted.size(); ++n) EXPECT_EQ(ReadBytes(planted[n]), "planted") << planted[n];
}

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Every writer, when it next writes in a folder, removes what this host's
// killed processes left there (a COPY's, a sort's, a settings write's), and
// keeps what a running process or another machine is writing.
TEST(TemporarySafety, TheNextWriteInAFolderRemovesThisHostsDeadTemporaries) {
  struct Writer {
    const char* name;
    std::function<void(const TempDir& dir)> write;
  } writers[] = {
      {"a whole-file write",
       [](const TempDir& dir) { ASSERT_TRUE(ReplaceFileContents(dir.path() / "LIST.TXT", "new\r\n")); }},
      {"a sort of the library",
       [](const TempDir& dir) {
         Library library;
         library.EditMode = true;
         ASSERT_TRUE(library.OpenLibraryFile(dir.file("LIB.ZOR")));
         testing::RecordingProgress progress;
         Result<SortOutcome> r = SortLibrary(library, SortKeys{}, progress);
         ASSERT_EQ(r.outcome, SortOutcome::Sorted) << r.status.message();
       }},
      {"vantrel-tool sort",
       [](const TempDir& dir) {
         ToolRun run = RunTool(dir, {"sort", dir.file("LIB.ZOR"), "--by", "Title"});
         ASSERT_EQ(run.exit_code, 0) << run.err;
       }},
      {"vantrel-tool compress, which writes in place",
       [](const TempDir& dir) {
         ToolRun run = RunTool(dir, {"compress", dir.file("LIB.ZOR")});
         ASSERT_EQ(run.exit_code, 0) << run.err;
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const fs::path d = dir.path();
    WriteBytes(dir.file("LIB.ZOR"), ThreeRecords());
    auto name = [](const std::string& t) { return fs::path(t).filename().string(); };
    const std::set<std::string> dead = {
        name(TemporaryName(d / "LIB.ZOR", ThisHost(), DeadPid(), "0")),
        name(TemporaryName(d / "COPY.ZOR", ThisHost(), DeadPid(), "3")),
    };
    const std::set<std::string> kept = {
        name(TemporaryName(d / "LIB.ZOR", ThisHost(), ::getpid(), "999999")),
        name(TemporaryName(d / "COPY.ZOR", ThisHost() + "-other", DeadPid(), "0")),
    };
    for (const std::set<std::string>* names : {&dead, &kept})
      for (const std::string& f : *names) WriteBytes(dir.file(f), std::string(4096, 'x'));

    w.write(dir);
    const std::set<std::string> left = FilesIn(d);
    for (const std::string& f : dead) EXPECT_FALSE(left.count(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(left.count(f)) << f;
    EXPECT_TRUE(left.count("LIB.ZOR"));
  }
}

}  // namespace
}  // namespace vantrel
