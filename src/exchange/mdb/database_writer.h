#pragma once
// Builds a whole Jet 4 (Access 2000) database holding the system tables and
// one user table, the rows appended in order. Page plan:
//   0 header, 1 global usage map (free pages), 2 MSysObjects definition,
//   3-5 MSysACEs, MSysQueries, MSysRelationships definitions, 6 the user
//   table's definition, 7 every table's and memo column's usage maps,
//   8-10 catalogue rows and the long value they need, then the user table's
//   data pages and long-value pages as they fill, in ascending page order
//   (the order readers return rows in), and last any bitmap pages of maps too
//   large to be inline. Only the rows are built one at a time; the file is
//   held whole until Finish, since the header pages depend on what follows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "exchange/mdb/data_page.h"
#include "exchange/mdb/row.h"
#include "exchange/mdb/table_definition.h"

namespace vantrel::jet {

class DatabaseWriter {
 public:
  DatabaseWriter(std::string table_name, std::vector<Column> columns, double creation_date);

  const TableLayout& layout() const { return layout_; }
  // Room for about this many bytes of file, to spare regrowth.
  void Reserve(size_t bytes) { file_.reserve(bytes); }

  // The next row: Clear it, set its columns, then AppendRow.
  RowBuilder& row() { return row_; }
  // The value of a Memo or OLE column of the next row, in its stored bytes.
  Status SetLongValue(uint16_t column, std::string_view data);
  Status AppendRow();

  // Closes the last pages and writes the definition, the usage maps and the
  // global map; after it, bytes() is the file.
  Status Finish();
  std::string_view bytes() const { return file_; }
  uint32_t rows() const { return rows_; }

 private:
  uint32_t NewPage();
  uint8_t* Page(uint32_t n) { return reinterpret_cast<uint8_t*>(file_.data()) + size_t{n} * kPageSize; }
  void Store(const DataPage& page, uint32_t number);
  // Adds a row to an open page of `owner`, opening a fresh page when it is full.
  uint32_t AddToPage(DataPage& page, uint32_t& number, uint32_t owner, std::vector<uint32_t>& pages,
                     std::string_view row);
  void WriteCatalogue(double creation_date);
  std::string MapRow(const std::vector<uint32_t>& pages);
  void WriteGlobalMap();

  std::string table_name_;
  TableLayout layout_;
  RowBuilder row_;
  std::string file_;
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
