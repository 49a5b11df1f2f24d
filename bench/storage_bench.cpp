// SPDX-License-Identifier: GPL-3.0-or-later
// Record operations on the 32,000-record library, each measured beside a plain
// pread/pwrite loop over the same slots in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "bench_library.h"
#include "common/progress.h"
#include "storage/byte_order.h"
#include "storage/format_update.h"
#include "storage/library_file.h"

namespace vantrel::bench {
namespace {

// Times reading all records, deleting the first and updating an old format through Library, and
// repeats comparable file work with bare pread and pwrite calls. The two benchmarks that change
// the file start each iteration from fresh copies, made while the timer is paused, and give the
// library and the raw loop a copy each. Library calls and raw loops run under separate
// stopwatches, and ReportRatio sets one against the other. The raw loops share the slot helpers,
// which abort on a short transfer, and the two that change the file finish with RawHeaderRewrite.
constexpr size_t kRec = ItemRecord::kSize;

// No mode is passed to open, so flags must not include O_CREAT; the file has to exist already.
int OpenOrDie(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return fd;
}

void ReadSlotOrDie(int fd, uint8_t* buf, int32_t n) {
  if (::pread(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
}
void WriteSlotOrDie(int fd, const uint8_t* buf, int32_t n) {
  if (::pwrite(fd, buf, kRec, SlotOffset(n)) != static_cast<ssize_t>(kRec)) std::abort();
}

// Record 1 read, changed and written back, as the header save does.
void RawHeaderRewrite(int fd, int32_t count) {
  uint8_t buf[kRec];
  ReadSlotOrDie(fd, buf, 1);
  // The record count sits in the first four bytes of record 1's slot, low byte first. The rest of
  // the slot, apart from the edit lock, goes back as it was read.
  PutLe32(buf, count);
  PutLe16(buf + item_offset::EditLock, kTrue);
  WriteSlotOrDie(fd, buf, 1);
}

void BM_ReadEveryRecord(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  Library lib;
  if (Status s = lib.OpenLibraryFile(bl.path()); !s) {
    state.SkipWithError(s.message().c_str());
    return;
  }
  const int32_t count = lib.record_count();
  int fd = OpenOrDie(bl.path(), O_RDONLY);
  Stopwatch lib_time, raw_time;
  ItemRecord record;
  uint8_t buf[kRec];
  auto library_pass = [&] {
    for (int32_t n = 1; n <= count; ++n) {
      if (lib.ReadRecord(n, record) != ReadResult::Ok) std::abort();
      // Keeps the compiler from dropping a read whose result is not otherwise used; the raw pass
      // does the same with its buffer.
      benchmark::DoNotOptimize(record);
    }
  };
  auto raw_pass = [&] {
    for (int32_t n = 1; n <= count; ++n) {
      ReadSlotOrDie(fd, buf, n);
      benchmark::DoNotOptimize(buf);
    }
  };
  for (auto _ : state) {
    lib_time.time(library_pass);
    state.PauseTiming();
    raw_time.time(raw_pass);
    state.ResumeTiming();
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * count);
  ReportRatio(state, "ReadRecord, every record", lib_time, raw_time);
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstRecord(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  const std::string lib_path = bl.Scratch("delete-library.ZOR");
  const std::string raw_path = bl.Scratch("delete-raw.ZOR");
  const std::string span_path = bl.Scratch("delete-span.ZOR");
  const int32_t count = bl.record_count();
  Stopwatch lib_time, raw_time, span_time;
  SilentProgress progress;
  uint8_t buf[kRec];
  // The same shift as the fewest calls can do it: slots read and written in
  // spans of up to 128 KB, each record moved down one slot in memory.
  constexpr int32_t kSpan = 128 * 1024 / 1500 - 1;
  // kSpan is 131072 / 1500 - 1 = 86 records moved per round. Moving k records down needs k + 1
  // slots in memory, so the buffer holds 87 slots, or 130,500 bytes, just under 128 KB.
  std::vector<uint8_t> span(static_cast<size_t>(kSpan + 1) * 1500);
  auto span_shift = [&](int fd) {
    for (int32_t i = 1; i < count;) {
      // With 32,000 records the first round reads slots 1 to 87 and writes 1 to 86, and the next
      // starts at 87, which still holds its old record. The last round takes whatever is left, so
      // k never reaches past count.
      const int32_t k = std::min(kSpan, count - i);
      // The last slot is read only as far as its record goes, so the read does not depend on bytes
      // after the final record of the file.
      const size_t want = static_cast<size_t>(k) * 1500 + kRec;
      if (::pread(fd, span.data(), want, SlotOffset(i)) != static_cast<ssize_t>(want)) std::abort();
      for (int32_t j = 0; j < k; ++j)
        std::memcpy(&span[static_cast<size_t>(j) * 1500], &span[static_cast<size_t>(j + 1) * 1500], kRec);
      // The write stops at the end of the k-th record; the slot after it is left for the next
      // round to read.
      const size_t out = static_cast<size_t>(k - 1) * 1500 + kRec;
      if (::pwrite(fd, span.data(), out, SlotOffset(i)) != static_cast<ssize_t>(out)) std::abort();
      i += k;
    }
    RawHeaderRewrite(fd, count - 1);
  };
  for (auto _ : state) {
    state.PauseTiming();
    // A delete changes the file, so every iteration needs new copies with the full count.
    bl.CopyTo(lib_path);
    bl.CopyTo(raw_path);
    bl.CopyTo(span_path);
    Library lib;
    lib.EditMode = true;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    // DeleteRecord takes no record number; it works on the current one. Record 1 is the costliest
    // choice, as all the others have to move down.
    lib.CurrentRecord = 1;
    int fd = OpenOrDie(raw_path, O_RDWR);
    state.ResumeTiming();

    Status status;
    lib_time.time([&] { status = lib.DeleteRecord(progress); });

    state.PauseTiming();
    // Checked after the stopwatch has stopped, so the check is not measured.
    if (!status) {
      state.SkipWithError(status.message().c_str());
      ::close(fd);
      break;
    }
    raw_time.time([&] {
      for (int32_t i = 1; i < count; ++i) {
        // Going upwards matters: slot i + 1 is read before the next step overwrites it. Going down
        // from the end would copy the last record into every slot.
        ReadSlotOrDie(fd, buf, i + 1);
        WriteSlotOrDie(fd, buf, i);
      }
      // The pass behind the last record finds the end of the file.
      if (::pread(fd, buf, kRec, SlotOffset(count + 1)) != 0) std::abort();
      // Has to come after the shift, which has just put record 2 over slot 1 and with it the count
      // and the edit lock. The file is not shortened; the lower count alone leaves the old last
      // slot out.
      RawHeaderRewrite(fd, count - 1);
    });
    ::close(fd);
    const int span_fd = OpenOrDie(span_path, O_RDWR);
    span_time.time([&] { span_shift(span_fd); });
    ::close(span_fd);
    state.ResumeTiming();
  }
  ReportRatio(state, "DeleteRecord of record 1", lib_time, raw_time);
  // Guards the division when the loop stopped before the span shift was ever timed.
  if (span_time.seconds() > 0) state.counters["span_ratio"] = lib_time.seconds() / span_time.seconds();
}
BENCHMARK(BM_DeleteFirstRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FormatUpdate(benchmark::State& state) {
  const BenchLibrary& bl = BenchLibrary::Get();
  // Version 3.0 runs every step of the update on every record.
  const std::string pristine = bl.Scratch("old-version.ZOR");
  // Written once before the loop and only copied from afterwards, so each iteration updates a file
  // still in the old version.
  WriteBenchLibrary(pristine, bl.record_count(), "3.0");
  const std::string lib_path = bl.Scratch("update-library.ZOR");
  const std::string raw_path = bl.Scratch("update-raw.ZOR");
  const int32_t count = bl.record_count();
  Stopwatch lib_time, raw_time;
  SilentProgress progress;
  uint8_t buf[kRec];
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& p : {lib_path, raw_path})
      std::filesystem::copy_file(pristine, p, std::filesystem::copy_options::overwrite_existing);
    Library lib;
    lib.EditMode = true;
    if (Status s = lib.OpenLibraryFile(lib_path); !s) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    int fd = OpenOrDie(raw_path, O_RDWR);
    state.ResumeTiming();

    Status status;
    lib_time.time([&] { status = UpdateLibraryFormat(lib, progress); });

    state.PauseTiming();
    if (!status) {
      state.SkipWithError(status.message().c_str());
      ::close(fd);
      break;
    }
    raw_time.time([&] {
      ReadSlotOrDie(fd, buf, 1);
      for (int32_t i = 1; i <= count; ++i) {
        ReadSlotOrDie(fd, buf, i);
        buf[item_offset::Rated] ^= 1;  // some change, so the write is not of unchanged data
        WriteSlotOrDie(fd, buf, i);
      }
      // Slot 1 is read again here, so the changed byte from the loop is kept; the count is
      // unchanged because an update removes no records.
      RawHeaderRewrite(fd, count);
    });
    ::close(fd);
    state.ResumeTiming();
  }
  ReportRatio(state, "format update", lib_time, raw_time);
}
BENCHMARK(BM_FormatUpdate)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vantrel::bench
