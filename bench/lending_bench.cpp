// SPDX-License-Identifier: GPL-3.0-or-later
// A bulk LOAN of 20 catalog numbers over the 32,000-record library, beside a
// plain pread loop over the same slots that writes back the same records.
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
#include "common/prompts.h"
#include "lending/bulk_lending.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

// Every listed number exists, so the run asks nothing.
class NoPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
    std::abort();
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { std::abort(); }
  std::string file_dialog(const FileDialogRequest&) override { std::abort(); }
};

// Ten numbers of sets of 3 and ten single ones, spread over the library.
std::vector<std::string> TwentyNumbers() {
  std::vector<std::string> out;
  for (int j = 0; j < 20; ++j) {
    char buf[16];
    // With j = 0 this gives CAT-00001, with j = 1 it gives 1 + 1300 + 5 = CAT-01306, and the last,
    // j = 19, gives CAT-24706, still inside the 32,000 records. The odd entries take the extra 5
    // and so become the second kind of number.
    std::snprintf(buf, sizeof buf, "CAT-%05d", 1 + j * 1300 + (j % 2 ? 5 : 0));
    out.push_back(buf);
  }
  return out;
}

void BM_BulkLoanTwentyNumbers(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string path = bl.Scratch("LENDING.ZOR");
  // The loan changes records, so it runs on a scratch copy and the shared library file keeps its
  // contents for the other benchmarks.
  bl.CopyTo(path);
  Library lib;
  if (Status s = lib.OpenLibraryFile(path); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  const int32_t count = lib.record_count();
  const std::vector<std::string> numbers = TwentyNumbers();
  FixedClock clock({1995, 10, 25});
  SilentProgress progress;
  NoPrompts prompts;

  // The raw loop compares all 15 bytes of the field, so the keys are built once, outside the timed
  // part, in the record's fixed width.
  std::vector<FixedText<15>> keys;
  for (const std::string& n : numbers) keys.emplace_back(n);
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) std::abort();

  Stopwatch lib_time, raw_time;
  size_t writes = 0;
  // The list is filled afresh for every run, and a run counts only if it succeeded and also asked
  // for its window to be closed.
  auto library_run = [&] {
    BulkLendingList list;
    for (const std::string& n : numbers) list.Add(n);
    BulkRunResult r = list.Lend(lib, "Jones", clock, progress, prompts);
    if (!r.status || !r.close_window) std::abort();
  };
  auto raw_run = [&] {
    uint8_t buf[kRec];
    for (int32_t n = 1; n <= count; ++n) {
      if (::pread(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
      for (const FixedText<15>& k : keys) {
        if (std::memcmp(buf + item_offset::Catalog_Number, k.data(), 15) != 0) continue;
        if (::pwrite(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
        ++writes;
        // One slot is written back at most once, whichever key matched it.
        break;
      }
    }
  };
  for (auto _ : state) {
    lib_time.time(library_run);
    state.PauseTiming();
    raw_time.time(raw_run);
    state.ResumeTiming();
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * count);
  // The counter grows over all iterations of the raw loop, so the division gives the writes of one
  // pass.
  state.counters["writes"] = static_cast<double>(writes) / static_cast<double>(state.iterations());
  ReportRatio(state, "bulk LOAN, 20 numbers", lib_time, raw_time);
}
BENCHMARK(BM_BulkLoanTwentyNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
