// SPDX-License-Identifier: GPL-3.0-or-later
// The work start-up does outside the windows, on the 32,000-record library and
// on a one-record one: the clean-up of temporaries, the list files and the
// settings, the default library opened, both pick lists loaded and sorted, and
// record 1 read and laid out for the screen. None of it should grow with the
// library ("size_ratio" near 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "bench_library.h"
#include "common/prompts.h"
#include "mainwin/record_screen.h"
#include "storage/pick_lists.h"
#include "storage/settings_file.h"

namespace vantrel::bench {
namespace {

// Start-up asks nothing of a prepared folder; any message means it failed.
class SilentPrompts : public Prompts {
 public:
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
    std::abort();
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

// A data folder after its first start: list files, settings and RECORDS.ZOR.
std::filesystem::path PreparedFolder(const std::string& name, int32_t records) {
  const std::filesystem::path dir = BenchLibrary::Get().Scratch(name);
  std::filesystem::create_directories(dir);
  if (records == kBenchRecords) BenchLibrary::Get().CopyTo((dir / "RECORDS.ZOR").string());
  else WriteBenchLibrary((dir / "RECORDS.ZOR").string(), records);
  SilentPrompts prompts;
  Settings settings;
  PrepareStartupFiles(dir, settings, prompts);
  return dir;
}

// Start-up's own work up to record 1 on the screen's fields; the record count
// seen, for the check.
int32_t StartupCore(const std::filesystem::path& dir) {
  SilentPrompts prompts;
  Settings settings;
  Library library;
  PrepareStartupFiles(dir, settings, prompts);
  if (!StartupPasswordPasses(settings, prompts)) std::abort();
  if (Status s = OpenStartupLibrary(dir, settings, library, prompts); !s) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    std::abort();
  }
  ListLoad media = LoadMediaTypeList(dir);
  ListLoad categories = LoadCategoryList(dir);
  PickLists lists = MakePickLists(media.entries, categories.entries);
  benchmark::DoNotOptimize(lists);
  if (LibraryNeedsUpdate(library)) std::abort();
  ItemRecord first;
  if (library.ReadRecord(1, first) != ReadResult::Ok) std::abort();
  RecordDisplay shown = DisplayOf(first, 1, library.record_count());
  benchmark::DoNotOptimize(shown);
  return library.record_count();
}

void BM_StartupCore32000(benchmark::State& state) {
  const std::filesystem::path big = PreparedFolder("startup-32000", kBenchRecords);
  const std::filesystem::path small = PreparedFolder("startup-1", 1);
  Stopwatch big_time, small_time;
  for (auto _ : state) {
    int32_t count = 0;
    big_time.time([&] { count = StartupCore(big); });
    state.PauseTiming();
    if (count != kBenchRecords) {
      state.SkipWithError("start-up did not open the whole library");
      break;
    }
    small_time.time([&] { (void)StartupCore(small); });
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || small_time.seconds() <= 0) return;
  state.counters["startup_ms"] = big_time.seconds() * 1000 / n;
  state.counters["one_record_ms"] = small_time.seconds() * 1000 / n;
  state.counters["size_ratio"] = big_time.seconds() / small_time.seconds();
}
BENCHMARK(BM_StartupCore32000)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace vantrel::bench
