// SPDX-License-Identifier: GPL-3.0-or-later
// Backing the 32,000-record library up into a folder and restoring it from there
// (staged, then put in place), each beside a raw copy of the same bytes with
// fsync and rename, in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_library.h"
#include "common/progress.h"
#include "exchange/backup.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

// Drive A: is a folder with room to spare.
class FolderDrives : public Drives {
 public:
  std::vector<Volume> removable_volumes() override { return {}; }
  Result<Volume> folder_volume(const std::string& folder) override {
    return {{"folder", folder, space(folder), false}, Status::Ok()};
  }
  Space space(const std::string&) override { return {int64_t(1) << 40, int64_t(1) << 41}; }
};

// Goes on at every prompt and answers Yes to every question.
class GoOnPrompts : public Prompts {
 public:
  Answer message(const std::string&, Icon, Buttons buttons, const std::string&) override {
    return buttons == kInsertButtons ? kInsertGoOn : buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

// The least a backup or restore does: the bytes read once and written once to
// a new file, flushed and renamed into place.
void RawCopy(const std::string& from, const std::string& to) {
  const std::string temp = to + ".raw";
  int src = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int dst = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (src < 0 || dst < 0) std::abort();
  std::vector<char> buf(64 * 1500);
  for (;;) {
    ssize_t n = ::read(src, buf.data(), buf.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    if (::write(dst, buf.data(), static_cast<size_t>(n)) != n) std::abort();
  }
  if (::fsync(dst) != 0 || ::close(dst) != 0 || ::rename(temp.c_str(), to.c_str()) != 0) std::abort();
  ::close(src);
}

void BM_BackupAndRestore32000(benchmark::State& state) {
  const bool restore = state.range(0) == 1;
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string lib_path = bl.Scratch("backup.ZOR");
  const std::string folder = bl.Scratch("backup-folder");
  const std::string raw_path = bl.Scratch("backup-raw");
  std::filesystem::create_directories(folder);
  SilentProgress progress;
  GoOnPrompts prompts;
  FolderDrives drives;
  drives.choose_folder('A', folder);
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    state.PauseTiming();
    bl.CopyTo(lib_path);
    Library lib;
    lib.EditMode = true;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    if (restore) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      if (BackupLibrary({lib, drives, 'A', prompts, progress}) != BackupOutcome::Done) {
        state.SkipWithError("backup failed");
        break;
      }
    }
    state.ResumeTiming();

    bool ok = false;
    lib_time.time([&] {
      ok = restore ? RestoreLibrary({lib, drives, 'A', prompts, progress}) == RestoreOutcome::Restored
                   : BackupLibrary({lib, drives, 'A', prompts, progress}) == BackupOutcome::Done;
    });

    state.PauseTiming();
    if (!ok || lib.record_count() != bl.record_count()) {
      state.SkipWithError("backup or restore failed");
      break;
    }
    raw_time.time([&] { RawCopy(restore ? folder + "/ZORBAKUP.1" : bl.path(), raw_path); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * bl.record_count());
  ReportRatio(state, restore ? "restore of 32,000 records from a folder" : "backup of 32,000 records to a folder",
              lib_time, raw_time);
}
BENCHMARK(BM_BackupAndRestore32000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vantrel::bench
