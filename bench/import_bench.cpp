// IMPORT from ASCII (comma delimited) of a 32,000-line file, beside a raw loop
// in the same run: the source read in blocks, then every record's slot written
// once to a new file, flushed and renamed into place, as the staged import does.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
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
void RawReadThenWriteSlots(const std::string& source, const std::string& target, int32_t count) {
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
  RawWriteSlots(target, count);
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
  const CsvMatch matches[] = {{1, T::PersonalRating}, {2, T::Title},         {3, T::Artist}, {4, T::IndustryRating},
                              {5, T::MediaType},      {6, T::CatalogNumber}, {7, T::Value},  {8, T::Quantity},
                              {9, T::Dated},          {10, T::Location},     {11, T::Category}, {12, T::Notes}};
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      // Reading and checking the whole file is part of the import.
      CsvFile file;
      if (!file.Read(source)) std::abort();
      Result<CsvImportCount> r =
          ImportCsvRecords({lib, file, matches, file.detected(), false, false, progress});
      if (!r.status || r.outcome.imported != kBenchRecords) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawReadThenWriteSlots(source, raw_target, kBenchRecords); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBenchRecords);
  ReportRatio(state, "import CSV", lib_time, raw_time);
}
BENCHMARK(BM_ImportCsvFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
