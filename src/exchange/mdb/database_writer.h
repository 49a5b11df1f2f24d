// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a whole Jet 4 (Access 2000) database holding the system tables and
// one user table, the rows appended in order. Page plan:
//   0 header, 1 global usage map (free pages), 2 MSysObjects definition,
//   3-5 MSysACEs, MSysQueries, MSysRelationships definitions, 6 the user
//   table's definition, 7 every table's and memo column's usage maps,
//   8-10 catalogue rows and the long value they need, then the user table's
//   data pages and long-value pages as they fill, in ascending page order
//   (the order readers return rows in), and last any bitmap pages of maps too
//   large to be inline. Each page goes to the sink once it is complete and
//   every page before it has gone; the pages that depend on what follows (the
//   global map, the user table's definition, the usage maps) and an open page
//   that the others have overtaken go as zeros first and are written over in
//   place when they are done, so only a few pages are ever held.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "exchange/mdb/data_page.h"
#include "exchange/mdb/row.h"
#include "exchange/mdb/table_definition.h"

namespace vantrel::jet {

// Where the file's bytes go: appended in order, and written over at an offset
// already appended.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual Status Append(std::string_view bytes) = 0;
  virtual Status WriteAt(uint64_t offset, std::string_view bytes) = 0;
};

class DatabaseWriter {
 public:
  // Without a sink the file is kept in memory, for bytes().
  DatabaseWriter(std::string table_name, std::vector<Column> columns, double creation_date, PageSink* sink = nullptr);

  const TableLayout& layout() const { return layout_; }

  // The next row: Clear it, set its columns, then AppendRow.
  RowBuilder& row() { return row_; }
  // The value of a Memo or OLE column of the next row, in its stored bytes.
  Status SetLongValue(uint16_t column, std::string_view data);
  Status AppendRow();

  // Closes the last pages and writes the definition, the usage maps and the
  // global map; after it, without a sink, bytes() is the file.
  Status Finish();
  std::string_view bytes() const { return memory_.file; }
  uint32_t rows() const { return rows_; }

 private:
  struct MemorySink : PageSink {
    Status Append(std::string_view bytes) override;
    Status WriteAt(uint64_t offset, std::string_view bytes) override;
    std::string file;
  };
  using PageBytes = std::string;  // kPageSize bytes

  uint32_t NewPage();
  static PageBytes Blank() { return PageBytes(kPageSize, '\0'); }
  static uint8_t* Bytes(PageBytes& p) { return reinterpret_cast<uint8_t*>(p.data()); }
  void Store(const DataPage& page, uint32_t number);
  void Store(PageBytes page, uint32_t number);
  // Sends the held pages that are next in order; past `hold` held pages (or
  // with `all`), the missing ones before them go as zeros, to be written over.
  void Drain(bool all);
  // Adds a row to an open page of `owner`, opening a fresh page when it is full.
  uint32_t AddToPage(DataPage& page, uint32_t& number, uint32_t owner, std::vector<uint32_t>& pages,
                     std::string_view row);
  void WriteCatalogue(double creation_date);
  std::string MapRow(const std::vector<uint32_t>& pages);
  void WriteGlobalMap();

  std::string table_name_;
  TableLayout layout_;
  RowBuilder row_;
  MemorySink memory_;
  PageSink* sink_;
  Status status_ = Status::Ok();        // the first failure of the sink
  uint32_t pages_ = 0;                  // numbered so far
  uint32_t sent_ = 0;                   // pages 0 .. sent_-1 have gone to the sink
  std::map<uint32_t, PageBytes> held_;  // completed, waiting for those before them
  uint32_t rows_ = 0;
  bool finished_ = false;

  DataPage data_page_{0};
  uint32_t data_page_number_ = 0;  // 0: none open
  std::vector<uint32_t> data_pages_;
  // Each Memo/OLE column fills long-value pages of its own, listed in its map.
  struct LongValues {
    uint16_t column;
    DataPage page{kLongValueOwner};
    uint32_t number = 0;
    std::vector<uint32_t> pages;
  };
  std::vector<LongValues> long_values_;
};

}  // namespace vantrel::jet
