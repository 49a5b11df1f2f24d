// SPDX-License-Identifier: GPL-3.0-or-later
// The batched reader against Library::ReadRaw, slot by slot, on files whose
// last slot is whole, cut short or missing, with buffers of every size that
// makes a difference and reads that fail part-way.
#include "storage/library_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/failing_file.h"
#include "support/record_bytes.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::LibraryBytes;
using testing::RecordBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr int kRecords = 8;

// Eight records of random bytes (every value 0..255 occurs), record 1 counting them.
std::string RandomLibrary(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> records;
  for (int i = 1; i <= kRecords; ++i) {
    std::string bytes(ItemRecord::kSize, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    records.push_back(bytes);
  }
  records[0] = RecordBytes().raw(0, records[0]).record_count(kRecords).bytes();
  std::string file = LibraryBytes(records);
  // Filler between slots holds junk that nothing must read.
  for (int i = 1; i < kRecords; ++i)
    for (size_t b = ItemRecord::kSize; b < 1500; ++b) file[(i - 1) * 1500 + b] = static_cast<char>(rng());
  return file;
}

struct Shape {
  const char* name;
  int64_t keep;  // bytes of the file kept, -1 for all
};

// The library as written, with its last slot cut short, with only one byte of
// it, with none of it, and with stale filler past the last record.
const Shape kShapes[] = {
    {"whole", -1},
    {"last cut to 700", (kRecords - 1) * 1500 + 700},
    {"last cut to 1", (kRecords - 1) * 1500 + 1},
    {"last missing", (kRecords - 1) * 1500},
    {"last slot of filler", -2},
};

std::string Shaped(std::string file, const Shape& shape) {
  if (shape.keep >= 0) file.resize(static_cast<size_t>(shape.keep));
  if (shape.keep == -2) file.resize(static_cast<size_t>(kRecords) * 1500, '\x7F');
  return file;
}

std::string Bytes(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), ItemRecord::kSize); }

struct Expected {
  ReadResult result;
  std::string bytes;
};

std::vector<Expected> PerSlot(Library& library, int last) {
  std::vector<Expected> out(static_cast<size_t>(last) + 1);
  uint8_t buf[ItemRecord::kSize];
  for (int n = 0; n <= last; ++n) {
    ReadResult r = library.ReadRaw(n, buf);
    out[static_cast<size_t>(n)] = {r, Bytes(buf)};
  }
  return out;
}

// Buffers of one slot, two, three (8 records: the cut slot starts, ends or
// sits inside a fill), one byte short of three, and the largest.
const size_t kBuffers[] = {ItemRecord::kSize, 1500 + ItemRecord::kSize, 3000 + ItemRecord::kSize,
                           3000 + ItemRecord::kSize - 1, LibraryScan::kMaxBufferBytes};

TEST(LibraryScanTest, EqualsPerSlotReadsInEveryDirectionAndShape) {
  TempDir dir;
  for (const Shape& shape : kShapes) {
    const std::string path = dir.file(std::string("lib") + std::to_string(&shape - kShapes) + ".ZOR");
    WriteBytes(path, Shaped(RandomLibrary(7), shape));
    Library library;
    ASSERT_TRUE(library.OpenLibraryFile(path));
    const int last = kRecords + 3;  // beyond the end too
    const std::vector<Expected> want = PerSlot(library, last);
    for (size_t size : kBuffers) {
      SCOPED_TRACE(std::string(shape.name) + ", buffer " + std::to_string(size));
      LibraryScan up(library, size);
      for (int n = 1; n <= last; ++n) {
        const uint8_t* got = nullptr;
        ReadResult r = up.Raw(n, last, got);
        ASSERT_EQ(r, want[n].result) << "record " << n;
        ASSERT_EQ(Bytes(got), want[n].bytes) << "record " << n;
      }
      LibraryScan down(library, size);
      for (int n = last; n >= 0; --n) {
        const uint8_t* got = nullptr;
        ReadResult r = down.Raw(n, 1, got);
        ASSERT_EQ(r, want[n].result) << "record " << n;
        ASSERT_EQ(Bytes(got), want[n].bytes) << "record " << n;
      }
      // Jumping about, with runs that say anything at all.
      LibraryScan jumps(library, size);
      std::mt19937 rng(static_cast<unsigned>(size));
      for (int step = 0; step < 200; ++step) {
        const int n = static_cast<int>(rng() % (last + 1));
        const int through = static_cast<int>(rng() % (last + 2));
        ItemRecord decoded;
        ReadResult r = jumps.Read(n, through, decoded);
        ASSERT_EQ(r, want[n].result) << "record " << n << " through " << through;
        ASSERT_EQ(decoded, ItemRecord::Decode(reinterpret_cast<const uint8_t*>(want[n].bytes.data())));
      }
    }
  }
}

TEST(LibraryScanTest, ReadsEachSlotOnceAndFillsNoFurtherThanAsked) {
  TempDir dir;
  const std::string path = dir.file("lib.ZOR");
  WriteBytes(path, RandomLibrary(3));
  auto budget = std::make_shared<testing::WriteBudget>();
  Library library(testing::FailingOpener(budget));
  ASSERT_TRUE(library.OpenLibraryFile(path));
  const int before = budget->reads_left;
  LibraryScan scan(library, 3000 + ItemRecord::kSize);
  ASSERT_EQ(scan.slots_per_buffer(), 3);
  const uint8_t* got = nullptr;
  for (int n = 1; n <= kRecords; ++n) ASSERT_EQ(scan.Raw(n, kRecords, got), ReadResult::Ok);
  EXPECT_EQ(before - budget->reads_left, 3);  // slots 1-3, 4-6, 7-8

  // A run of one reads one slot, and the next record is read afresh.
  LibraryScan single(library);
  const int mark = budget->reads_left;
  ASSERT_EQ(single.Raw(2, 2, got), ReadResult::Ok);
  ASSERT_EQ(single.Raw(2, 8, got), ReadResult::Ok);  // still in the buffer
  ASSERT_EQ(single.Raw(3, 8, got), ReadResult::Ok);
  ASSERT_EQ(single.Raw(8, 8, got), ReadResult::Ok);  // in the fill of 3..8
  EXPECT_EQ(mark - budget->reads_left, 2);
}

TEST(LibraryScanTest, ReadFailurePartWayIsReportedAndLaterReadsRetry) {
  TempDir dir;
  const std::string path = dir.file("lib.ZOR");
  const std::string file = RandomLibrary(11);
  WriteBytes(path, file);
  auto budget = std::make_shared<testing::WriteBudget>();
  Library library(testing::FailingOpener(budget));
  ASSERT_TRUE(library.OpenLibraryFile(path));
  LibraryScan scan(library, 3000 + ItemRecord::kSize);
  budget->reads_left = 2;  // slots 1-6 come in, the fill at 7 fails
  const uint8_t* got = nullptr;
  int n = 1;
  for (; n <= kRecords; ++n) {
    ReadResult r = scan.Raw(n, kRecords, got);
    if (r != ReadResult::Ok) {
      EXPECT_EQ(r, ReadResult::Error);
      break;
    }
    EXPECT_EQ(Bytes(got), file.substr((n - 1) * 1500, ItemRecord::kSize));
  }
  EXPECT_EQ(n, 7);
  EXPECT_EQ(Bytes(got), std::string(ItemRecord::kSize, '\0'));
  EXPECT_NE(library.ReadFailure().message().find("Input/output error"), std::string::npos)
      << library.ReadFailure().message();
  // Nothing of the failed fill is taken as read.
  budget->reads_left = 100;
  ASSERT_EQ(scan.Raw(7, kRecords, got), ReadResult::Ok);
  EXPECT_EQ(Bytes(got), file.substr(6 * 1500, ItemRecord::kSize));
}

TEST(LibraryScanTest, NoOpenLibraryReadsAsEndOfFile) {
  Library library;
  LibraryScan scan(library);
  ItemRecord r = ItemRecord::Blank();
  EXPECT_EQ(scan.Read(1, 10, r), ReadResult::EndOfFile);
  EXPECT_EQ(r, ItemRecord::Zero());
}

TEST(LibraryScanTest, RunEndFollowsListOrder) {
  struct Case {
    std::vector<int32_t> records;
    int64_t at;
    int step;
    int32_t slots;
    int32_t want;
  };
  std::vector<int32_t> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i);
  const Case cases[] = {
      {{5, 6, 7, 9, 20, 21}, 0, 1, 87, 9},  // a gap of 2 joins, one of 11 does not
      {{5, 6, 7, 9, 20, 21}, 4, 1, 87, 21},
      {{9, 8, 7, 2, 1}, 0, 1, 87, 7},  // falling numbers, then a gap of 5
      {{1, 2, 3, 4}, 3, -1, 87, 1},    // a list walked backwards
      {{5, 2, 9}, 0, 1, 87, 2},        // sorted by line: the run stops where it turns
      {{4, 4, 5}, 0, 1, 87, 4},
      {hundred, 0, 1, 87, 87},  // no further than one buffer
      {hundred, 0, 1, 1, 1},
      {{7}, 0, 1, 87, 7},
  };
  for (const Case& c : cases) {
    auto at = [&](int64_t i) { return c.records[static_cast<size_t>(i)]; };
    EXPECT_EQ(ScanRunEnd(at, static_cast<int64_t>(c.records.size()), c.at, c.step, c.slots), c.want)
        << "from entry " << c.at << " of " << c.records.size();
  }
}

// Visiting every entry in turn, each entry gets the end of the run it lies in:
// the run is looked for once, at its first entry.
TEST(LibraryScanTest, RunsServeEveryEntryOfTheirRun) {
  struct Case {
    std::vector<int32_t> records;
    int step;
    int32_t slots;
    std::vector<int32_t> want;  // in the order the entries are visited
  };
  std::vector<int32_t> hundred, hundred_want;
  for (int i = 1; i <= 100; ++i) {
    hundred.push_back(i);
    hundred_want.push_back(i <= 87 ? 87 : 100);
  }
  const Case cases[] = {
      {{5, 6, 7, 9, 20, 21, 3}, 1, 87, {9, 9, 9, 9, 21, 21, 3}},
      {{1, 2, 3, 4}, -1, 87, {1, 1, 1, 1}},
      {{4, 4, 5}, 1, 87, {4, 5, 5}},
      {{5, 2, 9}, 1, 87, {2, 2, 9}},
      {{5, 6, 5}, 1, 87, {6, 6, 5}},
      {hundred, 1, 87, hundred_want},
  };
  for (const Case& c : cases) {
    auto at = [&](int64_t i) { return c.records[static_cast<size_t>(i)]; };
    const auto size = static_cast<int64_t>(c.records.size());
    ScanRuns runs(at, size, c.step, c.slots);
    std::vector<int32_t> got;
    for (int64_t p = c.step > 0 ? 0 : size - 1; p >= 0 && p < size; p += c.step) got.push_back(runs.At(p));
    EXPECT_EQ(got, c.want) << "list of " << size << " entries, step " << c.step;
  }
}

}  // namespace
}  // namespace vantrel
