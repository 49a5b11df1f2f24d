// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT from ASCII (comma delimited) of a 32,000-line file, beside a raw loop
// in the same run: the source read in blocks, then every record's slot written
// once to a new file, flushed and renamed into place, as the staged import does.
// And the memory the import needs for a file far larger than that: the peak of
// the resident set above where it stood before.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_library.h"
#include "common/progress.h"
#include "exchange/csv_export.h"
#include "exchange/csv_import.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

// The generated library's records as the export writes them: twelve quoted
// fields a line, CR LF.
std::string CsvSource(int32_t count) {
  std::string out;
  for (int32_t i = 1; i <= count; ++i) {
    AppendCommaDelimitedLine(out, BenchRecord(i));
    out += "\r\n";
  }
  return out;
}

// The least the import does with the same files.
void RawReadThenWriteSlots(const std::string& source, const std::string& target, int32_t count, bool spans = false) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) std::abort();
  std::vector<char> buf(1 << 16);
  uint64_t lines = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    for (ssize_t at = 0; at < n; ++at) lines += buf[at] == '\n';
  }
  ::close(in);
  benchmark::DoNotOptimize(lines);
  spans ? RawWriteSpans(target, count) : RawWriteSlots(target, count);
}

void BM_ImportCsvFile(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string source = bl.Scratch("IMPORT.CSV");
  WriteFile(source, CsvSource(kBenchRecords));
  const std::string path = bl.Scratch("CSVIMPORT.ZOR"), raw_target = bl.Scratch("RAWCSVIMPORT.ZOR");
  // The import replaces a library of one record.
  WriteBenchLibrary(path, 1);
  Library lib;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  lib.EditMode = true;
  // Every exported field matched back to the field it came from.
  using T = CsvTarget;
  const CsvMatch matches[] = {{1, T::PersonalRating}, {2, T::Title},         {3, T::Artist},    {4, T::IndustryRating},
                              {5, T::MediaType},      {6, T::CatalogNumber}, {7, T::Value},     {8, T::Quantity},
                              {9, T::Dated},          {10, T::Location},     {11, T::Category}, {12, T::Notes}};
  SilentProgress progress;
  Stopwatch lib_time, raw_time, span_time;
  for (auto _ : state) {
    lib_time.time([&] {
      // Reading and checking the whole file is part of the import.
      Result<CsvImportCount> r =
          ImportCsvRecords({lib, source, matches, CsvEncoding::Windows1252, false, false, progress});
      if (!r.status || r.outcome.imported != kBenchRecords) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawReadThenWriteSlots(source, raw_target, kBenchRecords); });
    span_time.time([&] { RawReadThenWriteSlots(source, raw_target, kBenchRecords, true); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBenchRecords);
  // The raw loop with its slots written in 128 KB spans.
  state.counters["span_raw_ms"] = span_time.seconds() * 1000 / static_cast<double>(state.iterations());
  state.counters["span_ratio"] = lib_time.seconds() / span_time.seconds();
  ReportRatio(state, "import CSV", lib_time, raw_time);
}
BENCHMARK(BM_ImportCsvFile)->Unit(benchmark::kMillisecond);

// 40,000 records of 6.5 KB (about 250 MiB), written a line at a time: too many
// for a library, refused after the first pass, with nothing written. Held
// whole in memory, the file alone would take 250 MiB. Counter
// "peak_rss_delta_KiB": how far the resident set rose above its level before
// the import (the high-water mark is reset first).
void BM_ImportCsvPeakMemory(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string source = bl.Scratch("LARGE.CSV");
  {
    std::ofstream out(source, std::ios::binary);
    const std::string notes(6500, 'n');
    for (int i = 1; i <= 40000; ++i) out << "\"t" << i << "\",\"" << notes << "\"\r\n";
    if (!out.flush()) std::abort();
  }
  const std::string path = bl.Scratch("LARGEIMPORT.ZOR");
  WriteBenchLibrary(path, 1);
  Library lib;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  lib.EditMode = true;
  const CsvMatch matches[] = {{1, CsvTarget::Title}, {2, CsvTarget::Notes}};
  SilentProgress progress;
  int64_t peak_kib = 0;
  for (auto _ : state) {
    const int64_t base = ResetPeakKiB();
    if (base < 0) {
      state.SkipWithError("cannot reset the peak resident set");
      return;
    }
    Result<CsvImportCount> r =
        ImportCsvRecords({lib, source, matches, CsvEncoding::Windows1252, false, false, progress});
    if (r.status.message() != CsvTooManyText(40000)) std::abort();
    peak_kib = std::max(peak_kib, StatusKiB("VmHWM") - base);
  }
  state.counters["peak_rss_delta_KiB"] = static_cast<double>(peak_kib);
  state.counters["file_MiB"] = 40000.0 * 6513 / (1024 * 1024);
}
BENCHMARK(BM_ImportCsvPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vantrel::bench
