// SPDX-License-Identifier: GPL-3.0-or-later
// Search and replace of a location held by one record in ten over the
// 32,000-record library, beside a plain pread loop that compares the same field
// and writes the same 20 bytes back where it matches.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_library.h"
#include "common/ansi_text.h"
#include "common/progress.h"
#include "search/search_replace.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

void BM_SearchAndReplaceTenPercent(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string path = bl.Scratch("REPLACE.ZOR");
  bl.CopyTo(path);
  Library lib;
  lib.EditMode = true;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  const int32_t count = lib.record_count();
  // Every tenth record is in "Box A"; the runs swap A and B, so each finds 10%.
  for (int32_t n = 10; n <= count; n += 10) {
    ItemRecord r;
    if (lib.ReadRecord(n, r) != ReadResult::Ok) std::abort();
    r.Location.set("Box A");
    if (!lib.WriteItemField(n, item_offset::Location, 20, r)) std::abort();
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) std::abort();
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  bool a_to_b = true;
  auto library_run = [&] {
    Result<int32_t> r =
        ReplaceThroughout(lib, ItemField::Location, a_to_b ? "box a" : "BOX B", a_to_b ? "Box B" : "Box A", progress);
    if (!r.status || r.outcome != count / 10) std::abort();
    a_to_b = !a_to_b;
  };
  auto raw_run = [&] {
    uint8_t buf[kRec];
    FixedText<20> from(a_to_b ? "Box A" : "Box B"), to(a_to_b ? "Box B" : "Box A");
    for (int32_t n = 1; n <= count; ++n) {
      if (::pread(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
      if (AnsiUpper(TrimRight(std::string_view(reinterpret_cast<char*>(buf) + item_offset::Location, 20))) !=
          AnsiUpper(TrimRight(from.stored())))
        continue;
      if (::pwrite(fd, to.data(), 20, SlotOffset(n) + item_offset::Location) != 20) std::abort();
    }
    a_to_b = !a_to_b;
  };
  for (auto _ : state) {
    lib_time.time(library_run);
    state.PauseTiming();
    raw_time.time(raw_run);
    state.ResumeTiming();
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * count);
  ReportRatio(state, "search & replace, 10% matches", lib_time, raw_time);
}
BENCHMARK(BM_SearchAndReplaceTenPercent)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
