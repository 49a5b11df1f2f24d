// The record list over the 32,000-record library: building with and without
// criteria, NEXT LOCK across the whole file, sorting, re-formatting and LIST.TXT,
// each beside a plain pread loop over the same slots.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_library.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "lists/list_export.h"
#include "lists/record_list.h"
#include "mainwin/search_criteria.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel::bench {
namespace {

constexpr size_t kRec = ItemRecord::kSize;

// Answers the list limit message (a full 32,000-record list reaches it).
class OkPrompts : public Prompts {
 public:
  Answer message(const std::string&, Icon, Buttons buttons, const std::string&) override {
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

class RawReader {
 public:
  explicit RawReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) std::abort();
  }
  ~RawReader() { ::close(fd_); }
  // Every slot read once; the byte sum keeps the reads from being optimised away.
  void ReadAll(int32_t count) {
    uint8_t buf[kRec];
    for (int32_t n = 1; n <= count; ++n) {
      if (::pread(fd_, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
      sum_ += buf[item_offset::Title];
    }
    benchmark::DoNotOptimize(sum_);
  }

 private:
  int fd_;
  uint64_t sum_ = 0;
};

void RawWrite(const std::string& path, size_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  static const std::string chunk(1 << 16, 'x');
  for (size_t done = 0; done < bytes;) {
    size_t n = std::min(chunk.size(), bytes - done);
    if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += n;
  }
  if (::fsync(fd) != 0) std::abort();
  ::close(fd);
}

Library& OpenBenchLibrary() {
  static Library lib;
  if (!lib.is_open()) {
    if (Status s = lib.OpenLibraryFile(BenchLibrary::Get().path()); !s) {
      std::fprintf(stderr, "%s\n", s.message().c_str());
      std::abort();
    }
  }
  return lib;
}

// Resident memory of the process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

void RunBuild(benchmark::State& state, const std::string& name, const SearchCriteria& criteria,
              bool self_sorting) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  Stopwatch lib_time, raw_time;
  size_t entries = 0;
  for (auto _ : state) {
    RecordList list;
    list.set_self_sorting(self_sorting);
    lib_time.time([&] {
      if (!list.BuildNew(lib, settings, criteria, progress, prompts)) std::abort();
    });
    entries = list.size();
    state.PauseTiming();
    raw_time.time([&] { raw.ReadAll(lib.record_count()); });
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(entries);
  ReportRatio(state, name, lib_time, raw_time);
}

void BM_BuildListNoCriteria(benchmark::State& state) {
  RunBuild(state, "list, NO CRITERIA", {}, false);
}
BENCHMARK(BM_BuildListNoCriteria)->Unit(benchmark::kMillisecond);

void BM_BuildListNoCriteriaSelfSorting(benchmark::State& state) {
  RunBuild(state, "list, NO CRITERIA, self-sorting", {}, true);
}
BENCHMARK(BM_BuildListNoCriteriaSelfSorting)->Unit(benchmark::kMillisecond);

void BM_BuildListAllFieldsNoMatch(benchmark::State& state) {
  RunBuild(state, "list, ALL FIELDS, no match", {search_by::AllFields, lock_type::TextAnywhere, "qzqzqz"},
           false);
}
BENCHMARK(BM_BuildListAllFieldsNoMatch)->Unit(benchmark::kMillisecond);

void BM_BuildListAllFieldsEveryMatch(benchmark::State& state) {
  // Every catalog number starts "CAT-".
  RunBuild(state, "list, ALL FIELDS, all match", {search_by::AllFields, lock_type::TextAnywhere, "cat-"},
           false);
}
BENCHMARK(BM_BuildListAllFieldsEveryMatch)->Unit(benchmark::kMillisecond);

void BM_NextLockNoMatch(benchmark::State& state) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  const SearchCriteria criteria{search_by::AllFields, lock_type::TextAnywhere, "qzqzqz"};
  Stopwatch lib_time, raw_time;
  for (auto _ : state) {
    lib_time.time([&] {
      if (FindNextMatch(lib, 1, +1, criteria).outcome != 0) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { raw.ReadAll(lib.record_count()); });
    state.ResumeTiming();
  }
  ReportRatio(state, "NEXT LOCK, no match", lib_time, raw_time);
}
BENCHMARK(BM_NextLockNoMatch)->Unit(benchmark::kMillisecond);

RecordList FullList() {
  Library& lib = OpenBenchLibrary();
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  RecordList list;
  if (!list.BuildNew(lib, settings, {}, progress, prompts)) std::abort();
  return list;
}

void BM_SortList(benchmark::State& state) {
  const RecordList full = FullList();
  SilentProgress progress;
  for (auto _ : state) {
    state.PauseTiming();
    RecordList list = full;
    state.ResumeTiming();
    list.Sort(progress);
    benchmark::DoNotOptimize(list.entries().data());
  }
  state.counters["entries"] = static_cast<double>(full.size());
}
BENCHMARK(BM_SortList)->Unit(benchmark::kMillisecond);

void BM_ReformatList(benchmark::State& state) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  RecordList list = FullList();
  Settings settings;
  SilentProgress progress;
  Stopwatch lib_time, raw_time;
  int header = 0;
  for (auto _ : state) {
    header = (header + 1) % kListHeaders;
    list.set_current_header(header);
    lib_time.time([&] {
      if (!list.Reformat(lib, settings, progress)) std::abort();
    });
    state.PauseTiming();
    raw_time.time([&] { raw.ReadAll(static_cast<int32_t>(list.size())); });
    state.ResumeTiming();
  }
  ReportRatio(state, "reformat 32,000 lines", lib_time, raw_time);
}
BENCHMARK(BM_ReformatList)->Unit(benchmark::kMillisecond);

void RunExport(benchmark::State& state, const std::string& name, const ListExportOptions& options) {
  Library& lib = OpenBenchLibrary();
  RawReader raw(lib.LibraryPath());
  const RecordList list = FullList();
  Settings settings;
  SilentProgress progress;
  OkPrompts prompts;
  const std::string dir = std::filesystem::path(BenchLibrary::Get().Scratch("LIST.TXT")).parent_path().string();
  const std::string raw_path = (std::filesystem::path(dir) / "RAW.TXT").string();
  Stopwatch lib_time, raw_time;
  size_t file_size = 0;
  for (auto _ : state) {
    lib_time.time([&] {
      if (!WriteListFile(dir, list, lib, settings, options, progress, prompts)) std::abort();
    });
    state.PauseTiming();
    file_size = std::filesystem::file_size(std::filesystem::path(dir) / kListFileName);
    // The same reads, and the same number of bytes written and synced.
    raw_time.time([&] {
      if (options.style == ListFileStyle::MultiLine) raw.ReadAll(static_cast<int32_t>(list.size()));
      RawWrite(raw_path, file_size);
    });
    state.ResumeTiming();
  }
  state.counters["file_kb"] = static_cast<double>(file_size) / 1024;
  ReportRatio(state, name, lib_time, raw_time);
}

void BM_ExportSingleLine(benchmark::State& state) {
  RunExport(state, "LIST.TXT single-line", ListExportOptions{});
}
BENCHMARK(BM_ExportSingleLine)->Unit(benchmark::kMillisecond);

void BM_ExportMultiLineAllFields(benchmark::State& state) {
  ListExportOptions options;
  options.style = ListFileStyle::MultiLine;
  options.fields.fill(true);
  options.page_breaks = true;
  RunExport(state, "LIST.TXT multi-line, all fields", options);
}
BENCHMARK(BM_ExportMultiLineAllFields)->Unit(benchmark::kMillisecond);

// What a full list of 32,000 entries holds in memory (lines and record numbers).
void BM_ListMemory(benchmark::State& state) {
  double grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = ResidentBytes();
    state.ResumeTiming();
    RecordList list = FullList();
    state.PauseTiming();
    grown = ResidentBytes() - before;
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.entries().data());
  }
  state.counters["rss_grown_mb"] = grown / (1024 * 1024);
}
BENCHMARK(BM_ListMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantrel::bench
