// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT of a 32,000-record music file (MYMUSIC.DAT), beside a raw loop in the
// same run: the source read in blocks, then every record's slot written once
// to a new file, flushed and renamed into place, as the staged import does.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_library.h"
#include "common/progress.h"
#include "exchange/program_import.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

constexpr size_t kMusicRecord = 450;

// Record i of the source: the generated library's texts at the music layout's
// byte positions (title, the artist's two name parts, album, date, media type,
// catalog number, comments, key phrases).
std::string MusicSource(int32_t count) {
  std::string out;
  out.reserve(static_cast<size_t>(count) * kMusicRecord);
  auto put = [](std::string& r, size_t first, size_t width, std::string_view text) {
    r.replace(first - 1, std::min(width, text.size()), text.substr(0, width));
  };
  for (int32_t i = 1; i <= count; ++i) {
    const ItemRecord b = BenchRecord(i);
    std::string r(kMusicRecord, ' ');
    const std::string_view artist = b.Artist.trimmed_right();
    const size_t comma = artist.find(',');
    put(r, 1, 50, b.Title.trimmed_right());
    put(r, 51, 50, comma == std::string_view::npos ? std::string_view() : artist.substr(comma + 1));
    put(r, 101, 50, artist.substr(0, comma));
    put(r, 161, 50, b.Category.trimmed_right());
    put(r, 241, 10, b.Dated.trimmed_right());
    put(r, 251, 20, b.Media_Type.trimmed_right());
    put(r, 273, 15, b.Catalog_Number.trimmed_right());
    put(r, 303, 31, b.Location.trimmed_right());
    put(r, 377, 31, b.Notes.trimmed_right());
    out += r;
  }
  return out;
}

// The least the import does with the same files.
void RawReadThenWriteSlots(const std::string& source, const std::string& target, int32_t count) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) std::abort();
  std::vector<char> buf(128 * kMusicRecord);
  uint64_t sum = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) std::abort();
    if (n == 0) break;
    for (ssize_t at = 0; at < n; at += kMusicRecord) sum += static_cast<unsigned char>(buf[at]);
  }
  ::close(in);
  benchmark::DoNotOptimize(sum);
  RawWriteSlots(target, count);
}

void BM_ImportMusicFile(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string source = bl.Scratch("MYMUSIC.DAT");
  WriteFile(source, MusicSource(kBenchRecords));
  const std::string path = bl.Scratch("IMPORT.ZOR"), raw_target = bl.Scratch("RAWIMPORT.ZOR");
  // The import replaces a library of one record.
  WriteBenchLibrary(path, 1);
  Library lib;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  lib.EditMode = true;
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      Result<ProgramImportCount> r = ImportProgramFile(ProgramFile::Music, source, lib, progress);
      if (!r.status || r.outcome.imported != kBenchRecords) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawReadThenWriteSlots(source, raw_target, kBenchRecords); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBenchRecords);
  ReportRatio(state, "import MYMUSIC.DAT", lib_time, raw_time);
}
BENCHMARK(BM_ImportMusicFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
