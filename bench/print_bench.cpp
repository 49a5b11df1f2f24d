// SPDX-License-Identifier: GPL-3.0-or-later
// The three print commands over the 32,000-record library onto a surface that
// measures like a fixed-pitch printer and keeps nothing, each beside the raw
// read loop of the same records in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_library.h"
#include "common/print_surface.h"
#include "common/progress.h"
#include "lists/inventory.h"
#include "lists/labels.h"
#include "lists/list_print.h"
#include "lists/record_list.h"
#include "storage/label_settings.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

// Runs print commands over the benchmark library onto a surface that draws nothing and counts
// pages and non-empty texts. Opened holds what a run shares: the open library, a second descriptor
// on the same file, the record count and, once BuildList has run, the list to print. A benchmark
// makes an Opened, returns if its descriptor is still -1, and then times the command through a
// fresh CountingSurface. Where a raw pass is compared, RawReadLoop runs on the second descriptor
// while the benchmark's own timer is paused, and ReportRatio gets both stopwatches. The
// single-line list has no raw pass and reports records processed instead.
constexpr size_t kRec = ItemRecord::kSize;

// Counts what would reach the paper.
class CountingSurface : public PrintSurface {
 public:
  int64_t texts = 0;
  int64_t pages = 0;

 protected:
  Status BeginDocument() override { return Status::Ok(); }
  Status StartNextPage() override {
    ++pages;
    return Status::Ok();
  }
  Status FinishDocument() override { return Status::Ok(); }
  void UseFont(const PrintFont& font) override { points_ = font.points; }
  // Width in inches for a pitch of 0.6 of the point size, with 72 points to the inch: 12
  // characters at 10 points give 0.6 * 10 / 72 * 12 = 1 inch. It depends on the length alone, so
  // measuring costs next to nothing beside the command under test.
  double TextWidth(std::string_view text) const override { return 0.6 * points_ / 72.0 * text.size(); }
  double LineHeight() const override { return points_ / 72.0; }
  Status DrawText(double, double, std::string_view text) override {
    // An empty text puts no ink on paper, so it is left out of the count.
    texts += text.empty() ? 0 : 1;
    return Status::Ok();
  }
  Status FillRect(double, double, double, double) override { return Status::Ok(); }

 private:
  double points_ = 10;
};

// Reads every slot of the library as a plain pread loop.
void RawReadLoop(int fd, int32_t count) {
  uint8_t buf[kRec];
  // Slots are numbered from 1, so the last one read is count itself. A short read aborts, since a
  // partial pass would make the comparison meaningless.
  for (int32_t n = 1; n <= count; ++n)
    if (::pread(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
}

struct Opened {
  Library lib;
  // Stays -1 until the raw descriptor is open; the benchmarks test it to see whether the
  // constructor succeeded, and the destructor to know whether there is anything to close.
  int fd = -1;
  int32_t count = 0;
  RecordList list;
  Settings settings;
  SilentProgress progress;
  // A constructor cannot return a failure, so a library that does not open is marked on the state
  // and fd is left at -1. The caller has to check fd before it uses the list or the count.
  explicit Opened(benchmark::State& state) {
    const BenchLibrary& bl = BenchLibrary::Get();
    if (Status s = lib.OpenLibraryFile(bl.path()); !s) {
      state.SkipWithError(s.message().c_str());
      return;
    }
    // Taken from the opened library, so the raw loop covers as many records as the commands do.
    count = lib.record_count();
    fd = ::open(bl.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
  }
  ~Opened() {
    if (fd >= 0) ::close(fd);
  }
  // Kept apart from the constructor because the inventory totals read the library directly and
  // need no list. The benchmarks call it before their timed loops, so building the list is not
  // measured.
  void BuildList() {
    // A full list is told ("You've reached the list limit..."); nothing is asked.
    struct NoPrompts : Prompts {
      Answer message(const std::string&, Icon, Buttons, const std::string&) override { return Answer::Ok; }
      std::string input(const std::string&, const std::string&, const std::string&) override { std::abort(); }
      std::string file_dialog(const FileDialogRequest&) override { std::abort(); }
    } prompts;
    if (!list.BuildNew(lib, settings, {}, progress, prompts)) std::abort();
  }
};

void BM_InventoryTotalsTenRows(benchmark::State& state) {
  Opened o(state);
  if (o.fd < 0) return;
  InventoryTypes types;
  const char* media[] = {"Audio CD", "Vinyl",   "DVD",  "Book",     "Video Tape",
                         "Cassette", "Blu-ray", "Game", "Software", "Magazine"};
  // The loop indexes media by row, so media needs at least kInventoryTypeRows names.
  for (int i = 0; i < kInventoryTypeRows; ++i) types[static_cast<size_t>(i)] = media[i];
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      InventoryTotals totals;
      if (!CalculateInventory(o.lib, ReportBy::MediaTypes, types, o.progress, totals)) std::abort();
      benchmark::DoNotOptimize(totals);
    });
    // The raw pass runs with the benchmark's timer paused, so the reported time is the command's
    // alone; raw_time keeps its own clock for the ratio.
    state.PauseTiming();
    raw_time.time([&] { RawReadLoop(o.fd, o.count); });
    state.ResumeTiming();
  }
  ReportRatio(state, "inventory totals, 10 rows", lib_time, raw_time);
}
BENCHMARK(BM_InventoryTotalsTenRows)->Unit(benchmark::kMillisecond);

void BM_PrintListSingleLine(benchmark::State& state) {
  Opened o(state);
  if (o.fd < 0) return;
  o.BuildList();
  ListPrintOptions options;
  for (auto _ : state) {
    // A new surface for each iteration, so the counts start at zero and no document is carried
    // over.
    CountingSurface surface;
    if (!PrintList(surface, o.list, o.lib, o.settings, options, o.progress)) std::abort();
    // Ending the document is inside the measured part, so its cost counts towards the print.
    if (!surface.EndDocument()) std::abort();
    benchmark::DoNotOptimize(surface.texts);
  }
  state.SetItemsProcessed(state.iterations() * o.count);
}
BENCHMARK(BM_PrintListSingleLine)->Unit(benchmark::kMillisecond);

void BM_PrintListMultiLineEveryField(benchmark::State& state) {
  Opened o(state);
  if (o.fd < 0) return;
  o.BuildList();
  ListPrintOptions options;
  options.style = ListPrintStyle::MultiLine;
  // Together with the multi-line style this turns every field on, the largest selection of fields
  // the options can ask for.
  options.fields.fill(true);
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      CountingSurface surface;
      if (!PrintList(surface, o.list, o.lib, o.settings, options, o.progress)) std::abort();
      if (!surface.EndDocument()) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawReadLoop(o.fd, o.count); });
    state.ResumeTiming();
  }
  ReportRatio(state, "multi-line list, every field", lib_time, raw_time);
}
BENCHMARK(BM_PrintListMultiLineEveryField)->Unit(benchmark::kMillisecond);

void BM_LabelsThreeAcross(benchmark::State& state) {
  Opened o(state);
  if (o.fd < 0) return;
  o.BuildList();
  LabelSettings labels;
  labels.columns = 2;
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      CountingSurface surface;
      if (!PrintLabels(surface, o.list, o.lib, labels, o.progress)) std::abort();
      if (!surface.EndDocument()) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { RawReadLoop(o.fd, o.count); });
    state.ResumeTiming();
  }
  ReportRatio(state, "labels, three across", lib_time, raw_time);
}
BENCHMARK(BM_LabelsThreeAcross)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel::bench
