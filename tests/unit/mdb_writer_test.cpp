// SPDX-License-Identifier: GPL-3.0-or-later
// The Jet 4 writer's structures where the readers would not notice a fault
// (they ignore the global map and the compression choice) or where a fact of
// the format pins the bytes (the header cipher, the table definition's size).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/access_export.h"
#include "exchange/mdb/data_page.h"
#include "exchange/mdb/database_writer.h"
#include "exchange/mdb/header_page.h"
#include "exchange/mdb/jet_bytes.h"
#include "exchange/mdb/jet_text.h"
#include "exchange/mdb/long_value.h"
#include "exchange/mdb/table_definition.h"
#include "exchange/mdb/usage_map.h"

namespace vantrel::jet {
namespace {

TEST(JetHeader, CipherAndPlainFields) {
  // The keystream of RC4 with key C7 DA 39 6B, as every Jet 4 reader has it.
  const uint8_t start[] = {0xB5, 0x6F, 0x03, 0x62, 0x61, 0x08, 0xC2, 0x55,
                           0xEB, 0xA9, 0x67, 0x72, 0x43, 0x3F, 0x00, 0x9C};
  for (size_t i = 0; i < sizeof start; ++i) EXPECT_EQ(HeaderMask()[i], start[i]) << i;
  std::vector<uint8_t> page(kPageSize, 0);
  BuildHeaderPage(page.data(), 38143.5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(page.data()) + 4, 15), "Standard Jet DB");
  EXPECT_EQ(page[0x14], 1);
  auto plain = [&](size_t at) { return static_cast<uint8_t>(page[at] ^ HeaderMask()[at - 0x18]); };
  EXPECT_EQ(plain(0x3C) | plain(0x3D) << 8, 1252);
  for (size_t at = 0x3E; at < 0x42; ++at) EXPECT_EQ(plain(at), 0) << "database key byte " << at;
  // No password: the 40 bytes are the mask made of the date, FF 94 00 00 for day 38143.
  EXPECT_EQ(plain(0x42), 0xFF);
  EXPECT_EQ(plain(0x43), 0x94);
  EXPECT_EQ(plain(0x6E) | plain(0x6F) << 8, 0x0409);
  EXPECT_EQ(OleDate(0), 25569.0);
}

TEST(JetText, CompressionOnlyWhereEveryReaderDecodesIt) {
  struct Case {
    const char* what;
    std::string ansi;
    bool compressible;
    std::string stored;
  };
  const Case cases[] = {
      {"three Latin-1 characters", "Caf", true,
       "\xFF\xFE"
       "Caf"},
      {"accented, still one byte each", "caf\xE9", true,
       std::string("\xFF\xFE"
                   "caf\xE9")},
      {"two characters stay UTF-16", "PG", true, std::string("P\0G\0", 4)},
      {"the euro sign is beyond U+00FF", "\x80 12", true,
       std::string("\xAC\x20 \0"
                   "1\0"
                   "2\0",
                   8)},
      {"a NUL cannot be compressed", std::string("ab\0", 3), true, std::string("a\0b\0\0\0", 6)},
      {"a column without the flag", "Caf", false, std::string("C\0a\0f\0", 6)},
      {"undefined byte 0x81 keeps its value", "\x81xy", true, "\xFF\xFE\x81xy"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(AppendText(out, c.ansi, c.compressible), c.stored.size()) << c.what;
    EXPECT_EQ(out, c.stored) << c.what;
  }
  std::string long_text;
  EXPECT_EQ(AppendText(long_text, std::string(1025, 'x'), true), 2050u) << "over 1024 characters stay UTF-16";
}

TEST(JetTableDefinition, ZorLibraryLayout) {
  const TableLayout layout(AccessColumns());
  EXPECT_EQ(layout.fixed_size, 16);  // two Integers, a Long and a Double
  EXPECT_EQ(layout.var_count, 13);
  ASSERT_EQ(layout.long_value_columns, std::vector<uint16_t>{16});
  const Column& value = layout.columns[12];
  EXPECT_EQ(value.name, "Value");
  EXPECT_EQ(value.fixed_offset, 6);
  EXPECT_EQ(layout.columns[0].length, 100);  // Title: 50 characters of UTF-16
  const std::string tdef = DefinitionBytes(TableDefinition{layout, false, 7, {}, {{}}});
  EXPECT_EQ(tdef.size(), 856u);
  EXPECT_EQ(static_cast<uint8_t>(tdef[40]), 0x4E);
  EXPECT_EQ(tdef.substr(tdef.size() - 2), "\xFF\xFF");
}

TEST(JetLongValue, KindsByLength) {
  EXPECT_EQ(KindFor(0), LongValueKind::Inline);
  EXPECT_EQ(KindFor(64), LongValueKind::Inline);
  EXPECT_EQ(KindFor(65), LongValueKind::Single);
  EXPECT_EQ(KindFor(4076), LongValueKind::Single);
  EXPECT_EQ(KindFor(4077), LongValueKind::Chain);
  std::string empty;
  AppendInlineLongValue(empty, "");
  EXPECT_EQ(empty, std::string("\0\0\0\x80\0\0\0\0\0\0\0\0", 12)) << "an empty memo keeps its header";
  std::string ref;
  AppendLongValueReference(ref, 0x012345, PageRow(0x0A0B0C, 3));
  EXPECT_EQ(ref, std::string("\x45\x23\x01\x40\x03\x0C\x0B\x0A\0\0\0\0", 12));
}

TEST(JetDataPage, FillsUntilTheNextRowAndItsOffsetDoNotFit) {
  DataPage page(6);
  EXPECT_EQ(page.free_space(), 4082u);
  const std::string row(1000, 'r');
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(page.Fits(row.size())) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.Add(row), i);
  EXPECT_EQ(page.free_space(), 4082u - 4 * 1002);
  EXPECT_TRUE(page.Fits(72));
  EXPECT_FALSE(page.Fits(73));
  EXPECT_EQ(Get16(page.data() + 14), 4096 - 1000);  // row 0 ends at the page end
  EXPECT_EQ(Get16(page.data() + 16), 4096 - 2000);
  DataPage small(6);
  for (size_t i = 0; i < DataPage::kMaxRows; ++i) small.Add("x");
  EXPECT_FALSE(small.Fits(1)) << "at most 255 rows on a page";
}

TEST(JetUsageMap, InlineWithinOneWindowReferenceBeyond) {
  const std::vector<uint32_t> near = {11, 12, 522};
  ASSERT_TRUE(FitsInline(near));
  const std::string row = InlineMap(11, near);
  ASSERT_EQ(row.size(), 69u);
  EXPECT_EQ(static_cast<uint8_t>(row[5]), 0x03);                       // pages 11 and 12
  EXPECT_EQ(static_cast<uint8_t>(row[5 + 511 / 8]), 1u << (511 % 8));  // page 522
  const std::vector<uint32_t> far = {11, 523, 40000};
  EXPECT_FALSE(FitsInline(far));
  EXPECT_EQ(Windows(far), (std::vector<uint32_t>{0, 1}));
  const std::string ref = ReferenceMap({100, 101});
  ASSERT_EQ(ref.size(), 69u);
  EXPECT_EQ(std::string(ref.data(), 9), std::string("\x01\x64\0\0\0\x65\0\0\0", 9));
  std::vector<uint8_t> page(kPageSize, 0);
  BuildBitmapPage(page.data(), 1, far);
  const uint32_t bit = 40000 - kPagesPerBitmapPage;
  EXPECT_EQ(page[0], 0x05);
  EXPECT_EQ(page[4 + bit / 8], 1u << (bit % 8));
  EXPECT_EQ(page[4], 0) << "pages of window 0 are not in window 1's page";
}

// Page 1 marks the pages past the end of the file as free, so Access appends
// new pages instead of writing over ours; readers never look at it.
TEST(JetDatabase, GlobalMapMarksOnlyThePagesPastTheEnd) {
  for (int rows : {2, 9000}) {
    DatabaseWriter db("T", {{"Notes", ColumnType::Memo, 0, kUpdatable, kCompressible}}, 45000);
    for (int i = 0; i < rows; ++i) {
      db.row().Clear();
      ASSERT_TRUE(db.SetLongValue(0, std::string(2000, 'n')).ok());
      ASSERT_TRUE(db.AppendRow().ok());
    }
    ASSERT_TRUE(db.Finish().ok());
    const auto* file = reinterpret_cast<const uint8_t*>(db.bytes().data());
    const size_t pages = db.bytes().size() / kPageSize;
    const uint8_t* global = file + kPageSize;
    const uint8_t* map = global + Get16(global + 14);
    ASSERT_EQ(map[0], 0) << rows << " rows: an inline map";
    const size_t bits = (kPageSize - Get16(global + 14) - 5) * 8;
    ASSERT_GE(bits, pages);
    for (size_t p = 0; p < bits; ++p) {
      const bool free = map[5 + p / 8] >> (p % 8) & 1;
      EXPECT_EQ(free, p >= pages) << rows << " rows, page " << p;
    }
  }
}

// A long-value page opened by the first row stays open while the data pages
// after it fill: the writer sends those on (a zero page standing for the open
// one, written over when it closes) instead of holding them, and the file is
// the one it builds in memory.
TEST(JetDatabase, PagesGoToTheSinkAsTheyAreDone) {
  struct Recorder : PageSink {
    Status Append(std::string_view b) override {
      file.append(b);
      return Status::Ok();
    }
    Status WriteAt(uint64_t offset, std::string_view b) override {
      EXPECT_LE(offset + b.size(), file.size());
      file.replace(offset, b.size(), b);
      ++overwrites;
      return Status::Ok();
    }
    std::string file;
    int overwrites = 0;
  } sink;
  const std::vector<Column> columns = {{"Title", ColumnType::Text, 510, kUpdatable, kCompressible},
                                       {"Notes", ColumnType::Memo, 0, kUpdatable, kCompressible}};
  DatabaseWriter streamed("T", columns, 45000, &sink), whole("T", columns, 45000);
  constexpr int kRows = 600;
  for (DatabaseWriter* db : {&streamed, &whole}) {
    for (int i = 0; i < kRows; ++i) {
      db->row().Clear();
      db->row().Var(0) = std::string(400, static_cast<char>('a' + i % 26));
      if (i == 0) {
        ASSERT_TRUE(db->SetLongValue(1, std::string(300, 'n')).ok());
      }
      ASSERT_TRUE(db->AppendRow().ok());
    }
  }
  EXPECT_GT(sink.file.size(), size_t{kRows / 10 - 20} * kPageSize) << "the data pages went before the end";
  ASSERT_TRUE(streamed.Finish().ok());
  ASSERT_TRUE(whole.Finish().ok());
  EXPECT_GT(sink.overwrites, 3) << "the open long-value page was written over, as the header pages were";
  EXPECT_EQ(sink.file, whole.bytes());
}

}  // namespace
}  // namespace vantrel::jet
