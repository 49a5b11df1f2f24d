// SPDX-License-Identifier: GPL-3.0-or-later
// The three exports of the 32,000-record library, each beside a raw loop in the
// same run: a pread of every slot, then one write of as many bytes as the
// export wrote, flushed to disk as the export's output file is.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_library.h"
#include "common/progress.h"
#include "exchange/access_export.h"
#include "exchange/csv_export.h"
#include "exchange/utf8_csv_export.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

// Times three exporters on the generated library, and the peak memory of one of them. RunExport
// opens the library once, then in each iteration times an export, takes the size of its output and
// has RawReadThenWrite move the same amount of data, so the two stopwatches can be reported as a
// ratio. The memory benchmark stands apart: it resets the process's high-water mark before each
// export and reports the largest rise.
constexpr size_t kRec = ItemRecord::kSize;

void RawReadThenWrite(const std::string& library, const std::string& target, int32_t count, size_t bytes) {
  const int in = ::open(library.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) std::abort();
  uint8_t slot[kRec];
  uint64_t sum = 0;
  for (int32_t n = 1; n <= count; ++n) {
    if (::pread(in, slot, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
    // Using a byte from each slot, together with DoNotOptimize below, keeps the read data from
    // being treated as unused.
    sum += slot[kRec / 2];
  }
  ::close(in);
  benchmark::DoNotOptimize(sum);
  // The whole output is built in memory first, and that cost is part of the raw time.
  const std::string data(bytes, 'x');
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) std::abort();
  // write may accept fewer bytes than asked for, so the loop goes on from where it stopped. For
  // zero bytes it is skipped and an empty file is flushed.
  for (size_t at = 0; at < bytes;) {
    const ssize_t w = ::write(out, data.data() + at, bytes - at);
    if (w <= 0) std::abort();
    at += static_cast<size_t>(w);
  }
  if (::fsync(out) != 0) std::abort();
  ::close(out);
}

// Export is any callable that takes the library, the target path and the progress and returns a
// Result<ExportCount>; the library stays open across the iterations.
template <typename Export>
void RunExport(benchmark::State& state, const std::string& name, const std::string& file_name, Export run) {
  const BenchLibrary& bl = BenchLibrary::Get();
  Library lib;
  if (Status s = lib.OpenLibraryFile(bl.path()); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  // The "RAW." prefix keeps the raw copy from overwriting the export, whose size is read from
  // target.
  const std::string target = bl.Scratch(file_name), raw_target = bl.Scratch("RAW." + file_name);
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      Result<ExportCount> r = run(lib, target, progress);
      // An export that stops early would look fast, so anything but the full record count ends the
      // run.
      if (!r.status || r.outcome.exported != bl.record_count()) std::abort();
    });
    // Takes the raw loop out of the framework's own timing; raw_time keeps its own clock and still
    // measures it.
    state.PauseTiming();
    // Can only be read after the export, because the raw write must match what was actually
    // written.
    const size_t bytes = std::filesystem::file_size(target);
    raw_time.time([&] { RawReadThenWrite(bl.path(), raw_target, bl.record_count(), bytes); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * bl.record_count());
  ReportRatio(state, name, lib_time, raw_time);
}

void BM_ExportCommaDelimited(benchmark::State& state) {
  RunExport(state, "export ASCIICOM.TXT", kCommaFileName, [](Library& lib, const std::string& target, Progress& p) {
    return WriteCommaDelimitedFile(lib, target, p);
  });
}
BENCHMARK(BM_ExportCommaDelimited)->Unit(benchmark::kMillisecond);

void BM_ExportAccessDatabase(benchmark::State& state) {
  // The lambda supplies the fourth argument, so that the call fits the three-argument form
  // RunExport expects.
  RunExport(state, "export ZOR.MDB", kAccessFileName, [](Library& lib, const std::string& target, Progress& p) {
    return WriteAccessDatabase(lib, target, p, 45000.5);
  });
}
BENCHMARK(BM_ExportAccessDatabase)->Unit(benchmark::kMillisecond);

void BM_ExportUtf8Csv(benchmark::State& state) {
  RunExport(state, "export ASCIICOM-UTF8.CSV", kUtf8CsvFileName,
            [](Library& lib, const std::string& target, Progress& p) { return WriteUtf8CsvFile(lib, target, p); });
}
BENCHMARK(BM_ExportUtf8Csv)->Unit(benchmark::kMillisecond);

// The Access export of the 32,000-record library. Counter "peak_rss_delta_KiB":
// how far the resident set rose above its level before the export (the
// high-water mark is reset first); "file_MiB": the size of what it wrote.
void BM_ExportAccessDatabasePeakMemory(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  Library lib;
  if (Status s = lib.OpenLibraryFile(bl.path()); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  const std::string target = bl.Scratch(kAccessFileName);
  SilentProgress progress;
  int64_t peak_kib = 0;
  for (auto _ : state) {
    // Reset in every iteration, so that an earlier peak, from this or another benchmark, does not
    // hide the rise caused by this export.
    const int64_t base = ResetPeakKiB();
    if (base < 0) {
      state.SkipWithError("cannot reset the peak resident set");
      return;
    }
    Result<ExportCount> r = WriteAccessDatabase(lib, target, progress, 45000.5);
    if (!r.status || r.outcome.exported != bl.record_count()) std::abort();
    // With a base of 50,000 KiB and a high-water mark of 62,000 the rise is 12,000. The larger of
    // the iterations is kept, since a later export may reuse memory the process already holds.
    peak_kib = std::max(peak_kib, StatusKiB("VmHWM") - base);
  }
  state.counters["peak_rss_delta_KiB"] = static_cast<double>(peak_kib);
  // Read after the loop, so it is the size of the last file written.
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(target)) / (1024 * 1024);
}
BENCHMARK(BM_ExportAccessDatabasePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vantrel::bench
