// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting the 32,000-record library by title with a secondary key, beside a raw
// read of every slot and a raw write of a new file with fsync, in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_library.h"
#include "common/progress.h"
#include "lists/library_sort.h"
#include "storage/file_commit.h"
#include "storage/library_rewrite.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return fd;
}

// The least any sort through a new file does: every slot read once, every slot
// written once to a new file, flushed and renamed into place.
// With `spans`, the slots are written in order, gathered into 128 KB spans.
void RawReadAndRewrite(const std::string& from, const std::string& to, int32_t n, bool spans = false) {
  const std::string temp = to + ".raw";
  int src = OpenOrDie(from, O_RDONLY);
  int dst = OpenOrDie(temp, O_RDWR | O_CREAT | O_TRUNC);
  uint8_t buf[kRec];
  constexpr int32_t kPerSpan = static_cast<int32_t>((128 * 1024 - kRec) / 1500 + 1);
  std::vector<uint8_t> span(spans ? static_cast<size_t>(kPerSpan - 1) * 1500 + kRec : 0, 0);
  int32_t gathered = 0, first = 1;
  for (int32_t i = 1; i <= n; ++i) {
    if (!spans) {
      if (::pread(src, buf, kRec, SlotOffset(i)) != static_cast<ssize_t>(kRec)) std::abort();
      if (::pwrite(dst, buf, kRec, SlotOffset(n + 1 - i)) != static_cast<ssize_t>(kRec)) std::abort();
      continue;
    }
    if (::pread(src, buf, kRec, SlotOffset(n + 1 - i)) != static_cast<ssize_t>(kRec)) std::abort();
    std::memcpy(span.data() + static_cast<size_t>(gathered) * 1500, buf, kRec);
    if (++gathered == kPerSpan || i == n) {
      const size_t bytes = static_cast<size_t>(gathered - 1) * 1500 + kRec;
      if (::pwrite(dst, span.data(), bytes, SlotOffset(first)) != static_cast<ssize_t>(bytes)) std::abort();
      first = i + 1;
      gathered = 0;
    }
  }
  if (::fsync(dst) != 0 || ::close(dst) != 0 || ::rename(temp.c_str(), to.c_str()) != 0) std::abort();
  ::close(src);
}

void BM_SortByTitleThenArtist32000(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string lib_path = bl.Scratch("sort.ZOR");
  const std::string raw_path = bl.Scratch("sort-raw.ZOR");
  const int32_t n = bl.record_count();
  SilentProgress progress;
  Stopwatch lib_time, raw_time, span_time;
  for (auto _ : state) {
    state.PauseTiming();
    bl.CopyTo(lib_path);
    Library lib;
    lib.EditMode = true;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    state.ResumeTiming();

    Result<SortOutcome> r;
    lib_time.time([&] { r = SortLibrary(lib, {ItemField::Title, ItemField::Artist, false}, progress); });

    state.PauseTiming();
    if (r.outcome != SortOutcome::Sorted || lib.record_count() != n) {
      state.SkipWithError(r.status.message().c_str());
      break;
    }
    raw_time.time([&] { RawReadAndRewrite(bl.path(), raw_path, n); });
    span_time.time([&] { RawReadAndRewrite(bl.path(), raw_path, n, true); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  // The raw loop with its slots written in 128 KB spans.
  state.counters["span_raw_ms"] = span_time.seconds() * 1000 / static_cast<double>(state.iterations());
  state.counters["span_ratio"] = lib_time.seconds() / span_time.seconds();
  ReportRatio(state, "sort by title then artist, 32,000 records", lib_time, raw_time);
}
BENCHMARK(BM_SortByTitleThenArtist32000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The write side of a rewrite alone (sort, imports, restore): 32,000 slots put
// in order through LibraryRewrite (staged, gathered into 128 KB spans, flushed,
// renamed over the library), beside the same bytes written raw in spans to a
// new file, flushed and renamed.
void BM_RewriteWriteSide32000(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string lib_path = bl.Scratch("rewrite.ZOR");
  const std::string raw_path = bl.Scratch("rewrite-raw.ZOR");
  const int32_t n = bl.record_count();
  std::vector<uint8_t> slots(static_cast<size_t>(n) * kRec);
  for (int32_t i = 1; i <= n; ++i) BenchRecord(i).Encode(slots.data() + static_cast<size_t>(i - 1) * kRec);
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    state.PauseTiming();
    WriteBenchLibrary(lib_path, 1);
    Library lib;
    lib.EditMode = true;
    if (!lib.OpenLibraryFile(lib_path)) std::abort();
    state.ResumeTiming();
    lib_time.time([&] {
      LibraryRewrite rewrite(lib, SystemFileOps(), LibraryRewrite::kMaxGatherBytes);
      if (!rewrite.Begin()) std::abort();
      for (int32_t i = 1; i <= n; ++i)
        if (!rewrite.PutRaw(i, slots.data() + static_cast<size_t>(i - 1) * kRec)) std::abort();
      if (!rewrite.Commit(n)) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawWriteSpans(raw_path, n); });
    state.ResumeTiming();
  }
  ReportRatio(state, "rewrite of 32,000 slots, the write side", lib_time, raw_time);
}
BENCHMARK(BM_RewriteWriteSide32000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vantrel::bench
