// SPDX-License-Identifier: GPL-3.0-or-later
// MERGE and COMPRESS on the 32,000-record library, each beside the raw system
// calls doing the same work in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_library.h"
#include "common/drives.h"
#include "common/prompts.h"
#include "exchange/library_commands.h"
#include "storage/byte_order.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return fd;
}

// Chooses one file in every dialog; any message means the command failed.
class ChoosingPrompts : public Prompts {
 public:
  explicit ChoosingPrompts(std::string path) : path_(std::move(path)) {}
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
    std::abort();
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return path_; }

 private:
  std::string path_;
};

class RoomyDrives : public Drives {
 public:
  std::vector<Volume> removable_volumes() override { return {}; }
  Result<Volume> folder_volume(const std::string& folder) override { return {{folder, folder, space(folder)}, {}}; }
  Space space(const std::string&) override { return {int64_t(1) << 40, int64_t(1) << 41}; }
};

void BM_Merge32000(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string lib_path = bl.Scratch("merge-into.ZOR");
  const std::string raw_path = bl.Scratch("merge-raw.ZOR");
  const int32_t n = bl.record_count();
  ChoosingPrompts prompts(bl.path());
  RoomyDrives drives;
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  uint8_t buf[kRec];
  // The least a merge of these records does: each source record read and
  // written behind the last one, then record 1 with the new count. The merge
  // appends in place (no temporary, no rename, no fsync), and so does this.
  auto raw_merge = [&] {
    int src = OpenOrDie(bl.path(), O_RDONLY);
    int dst = OpenOrDie(raw_path, O_RDWR);
    if (::pread(src, buf, kRec, 0) != static_cast<ssize_t>(kRec)) std::abort();  // the source's header
    for (int32_t i = 1; i <= n; ++i) {
      if (::pread(src, buf, kRec, SlotOffset(i)) != static_cast<ssize_t>(kRec)) std::abort();
      if (::pwrite(dst, buf, kRec, SlotOffset(1 + i)) != static_cast<ssize_t>(kRec)) std::abort();
    }
    if (::pread(dst, buf, kRec, 0) != static_cast<ssize_t>(kRec)) std::abort();
    PutLe32(buf, n + 1);
    PutLe16(buf + item_offset::EditLock, kTrue);
    if (::pwrite(dst, buf, kRec, 0) != static_cast<ssize_t>(kRec)) std::abort();
    ::close(src);
    ::close(dst);
  };
  int64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& p : {lib_path, raw_path}) WriteBenchLibrary(p, 1);
    Library lib;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    lib.EditMode = true;
    // Every other round the raw loop goes first, so neither side always meets
    // the page cache the other has just filled.
    const bool raw_first = round++ % 2 == 1;
    if (raw_first) raw_time.time(raw_merge);
    state.ResumeTiming();

    bool merged = false;
    lib_time.time([&] { merged = MergeLibraryCommand(lib, prompts, progress, drives); });

    state.PauseTiming();
    if (!merged || lib.record_count() != n + 1) {
      state.SkipWithError("the merge did not add every record");
      break;
    }
    if (!raw_first) raw_time.time(raw_merge);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  ReportRatio(state, "MERGE of 32,000 records", lib_time, raw_time);
}
BENCHMARK(BM_Merge32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// 32,000 live records and 8,000 stale slots behind them.
void BM_Compress32000Live8000Stale(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string pristine = bl.Scratch("stale.ZOR");
  const int32_t live = bl.record_count();
  WriteBenchLibrary(pristine, live + 8000);
  {
    int fd = OpenOrDie(pristine, O_RDWR);
    uint8_t count[4];
    PutLe32(count, live);
    if (::pwrite(fd, count, 4, 0) != 4) std::abort();
    ::close(fd);
  }
  const std::string lib_path = bl.Scratch("compress.ZOR");
  const std::string raw_path = bl.Scratch("compress-raw.ZOR");
  const int64_t live_length = SlotOffset(live) + static_cast<int64_t>(kRec);
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& p : {lib_path, raw_path}) {
      std::filesystem::copy_file(pristine, p, std::filesystem::copy_options::overwrite_existing);
      // The copy's own writes reach the disk before the clock runs.
      int fd = OpenOrDie(p, O_RDONLY);
      ::fsync(fd);
      ::close(fd);
    }
    Library lib;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    lib.EditMode = true;
    state.ResumeTiming();

    Result<CompressOutcome> r;
    lib_time.time([&] { r = CompressLibrary(lib, progress); });

    state.PauseTiming();
    if (!r.status || r.outcome.length_after != live_length) {
      state.SkipWithError("the compress did not cut the stale slots");
      break;
    }
    raw_time.time([&] {
      int fd = OpenOrDie(raw_path, O_WRONLY);
      if (::ftruncate(fd, live_length) != 0) std::abort();
      ::close(fd);
    });
    state.ResumeTiming();
  }
  ReportRatio(state, "COMPRESS, 32,000 live and 8,000 stale", lib_time, raw_time);
}
BENCHMARK(BM_Compress32000Live8000Stale)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vantrel::bench
