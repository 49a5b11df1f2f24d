// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/database_writer.h"

#include <algorithm>
#include <cstring>

#include "exchange/mdb/header_page.h"
#include "exchange/mdb/jet_bytes.h"
#include "exchange/mdb/jet_text.h"
#include "exchange/mdb/long_value.h"
#include "exchange/mdb/system_catalog.h"
#include "exchange/mdb/usage_map.h"

namespace vantrel::jet {
namespace {

// Assembles a database file from numbered pages, keeping finished ones in memory only until their
// turn to go to the sink. The constructor fixes pages 0 to 10 and writes the system tables; user
// rows are then filled through row() and SetLongValue and packed into pages by AppendRow. NewPage
// hands out numbers, Store accepts finished pages and Drain decides when they go out. Finish must
// come last, since the usage maps, the row count and the free-page map depend on all that was
// added before. The first sink failure stays in status_ and stops later output.
constexpr uint32_t kGlobalMapPage = 1;
constexpr SystemTablePages kSystemPages{2, 3, 4, 5};
constexpr uint32_t kUserDefinitionPage = 6;
constexpr uint32_t kMapPage = 7;
constexpr uint32_t kObjectsDataPage = 8;
constexpr uint32_t kAcesDataPage = 9;
constexpr uint32_t kCatalogueLongValuePage = 10;
constexpr uint32_t kFirstFreePage = 11;
// Access marks page 1 with owner 1.
constexpr uint32_t kGlobalMapOwner = 1;
// Completed pages held at most while an earlier page is still open.
constexpr size_t kHeldPages = 16;

// The rows of page 7: for each table in the order below its owned-pages map
// and its free-space map, then the same pair for each long-value column of
// MSysObjects, MSysQueries and the user table, in that order.
enum TableIndex { kObjects, kAces, kQueries, kRelationships, kUser, kTableCount };
constexpr uint8_t kFirstLongValueMapRow = 2 * kTableCount;

// The user table, index 4, gets rows 8 and 9. Finish must add the rows in this same order, because
// the definitions refer to them by number alone.
MapPair TableMaps(int table) {
  return {PageRow(kMapPage, static_cast<uint8_t>(2 * table)), PageRow(kMapPage, static_cast<uint8_t>(2 * table + 1))};
}
std::vector<MapPair> LongValueMaps(uint8_t first_row, size_t count) {
  std::vector<MapPair> out;
  for (size_t i = 0; i < count; ++i)
    out.push_back({PageRow(kMapPage, static_cast<uint8_t>(first_row + 2 * i)),
                   PageRow(kMapPage, static_cast<uint8_t>(first_row + 2 * i + 1))});
  return out;
}

// The system tables' layouts, made once, in TableIndex order.
const TableLayout& SystemLayout(int table) {
  static const TableLayout layouts[] = {MSysObjectsLayout(), MSysACEsLayout(), MSysQueriesLayout(),
                                        MSysRelationshipsLayout()};
  return layouts[table];
}
const TableLayout& ObjectsLayout() { return SystemLayout(kObjects); }
const TableLayout& AcesLayout() { return SystemLayout(kAces); }
const TableLayout& QueriesLayout() { return SystemLayout(kQueries); }

uint8_t QueriesFirstMapRow() {
  return static_cast<uint8_t>(kFirstLongValueMapRow + 2 * ObjectsLayout().long_value_columns.size());
}
uint8_t UserFirstMapRow() {
  return static_cast<uint8_t>(QueriesFirstMapRow() + 2 * QueriesLayout().long_value_columns.size());
}

}  // namespace

Status DatabaseWriter::MemorySink::Append(std::string_view bytes) {
  file.append(bytes);
  return Status::Ok();
}

Status DatabaseWriter::MemorySink::WriteAt(uint64_t offset, std::string_view bytes) {
  file.replace(offset, bytes.size(), bytes);
  return Status::Ok();
}

DatabaseWriter::DatabaseWriter(std::string table_name, std::vector<Column> columns, double creation_date,
                               PageSink* sink)
    : table_name_(std::move(table_name)), layout_(std::move(columns)), row_(layout_), sink_(sink ? sink : &memory_) {
  for (uint16_t c : layout_.long_value_columns) long_values_.push_back(LongValues{c, DataPage(kLongValueOwner), 0, {}});
  // Numbers pages 0 to 10 before anything else can take one: the call that returns 10 ends the
  // loop, so user pages start at 11.
  while (NewPage() + 1 < kFirstFreePage) {
  }
  PageBytes header = Blank();
  BuildHeaderPage(Bytes(header), creation_date);
  Store(std::move(header), 0);
  WriteCatalogue(creation_date);
  Drain(true);  // the pages finished later go as zeros for now
}

uint32_t DatabaseWriter::NewPage() { return pages_++; }

void DatabaseWriter::Store(const DataPage& page, uint32_t number) {
  Store(PageBytes(reinterpret_cast<const char*>(page.data()), kPageSize), number);
}

void DatabaseWriter::Store(PageBytes page, uint32_t number) {
  held_[number] = std::move(page);
  Drain(false);
}

// The map is sorted by number, so its first entry is the lowest page waiting. Suppose sent_ is 11
// and page 11 is still open while pages 12 to 28 are completed: the 17th of them exceeds
// kHeldPages, zeros go out for 11, and 12 to 28 follow in order. When page 11 is stored at last,
// its number is below sent_ and it is written over in place.
void DatabaseWriter::Drain(bool all) {
  static const PageBytes zeros = Blank();
  while (!held_.empty() && status_) {
    auto first = held_.begin();
    if (first->first < sent_) {
      status_ = sink_->WriteAt(uint64_t{first->first} * kPageSize, first->second);
      held_.erase(first);
    } else if (first->first == sent_) {
      status_ = sink_->Append(first->second);
      held_.erase(first);
      ++sent_;
    } else if (all || held_.size() > kHeldPages) {
      status_ = sink_->Append(zeros);
      ++sent_;
    } else {
      break;
    }
  }
  // After a failure nothing more is sent, so waiting pages are dropped and do not pile up with
  // later Stores.
  if (!status_) held_.clear();
}

// A number of 0 can mean that no page is open because page 0 is the header and is never handed out
// again. The new number joins the list as soon as the page is opened, so the list is ascending and
// includes the page still being filled. The caller must make sure that the row fits an empty page,
// as Fits is not asked again after Reset.
uint32_t DatabaseWriter::AddToPage(DataPage& page, uint32_t& number, uint32_t owner, std::vector<uint32_t>& pages,
                                   std::string_view row) {
  if (number != 0 && !page.Fits(row.size())) {
    Store(page, number);
    number = 0;
  }
  if (number == 0) {
    number = NewPage();
    page.Reset(owner);
    pages.push_back(number);
  }
  return PageRow(number, page.Add(row));
}

void DatabaseWriter::WriteCatalogue(double creation_date) {
  const uint32_t system_pages[] = {kSystemPages.objects, kSystemPages.aces, kSystemPages.queries,
                                   kSystemPages.relationships};
  const std::vector<CatalogObject> objects = CatalogObjects(kSystemPages, kUserDefinitionPage, table_name_);
  const std::vector<AccessEntry> aces = AccessEntries(kUserDefinitionPage);
  const uint32_t rows[] = {static_cast<uint32_t>(objects.size()), static_cast<uint32_t>(aces.size()), 0, 0};
  // Finish writes long-value map rows only for tables 0 and 2; the zeros are right only while the
  // other two layouts have no long-value columns.
  const uint8_t lv_rows[] = {kFirstLongValueMapRow, 0, QueriesFirstMapRow(), 0};
  for (int t = 0; t < 4; ++t) {
    TableDefinition def{SystemLayout(t), true, rows[t], TableMaps(t),
                        LongValueMaps(lv_rows[t], SystemLayout(t).long_value_columns.size())};
    PageBytes page = Blank();
    (void)BuildDefinitionPage(Bytes(page), def);  // a few hundred bytes each
    Store(std::move(page), system_pages[t]);
  }

  DataPage lval(kLongValueOwner);
  DataPage page(kSystemPages.objects);
  RowBuilder row(ObjectsLayout());
  for (const CatalogObject& o : objects) {
    row.Clear();
    row.SetInt32(sysobj::Id, o.id);
    row.SetInt32(sysobj::ParentId, o.parent);
    row.Var(sysobj::Name) = Utf16(o.name);
    row.SetInt16(sysobj::Type, o.type);
    row.SetDouble(sysobj::DateCreate, creation_date);
    row.SetDouble(sysobj::DateUpdate, creation_date);
    row.Var(sysobj::Owner) = o.owner;
    row.SetInt32(sysobj::Flags, static_cast<int32_t>(o.flags));
    if (!o.lv_prop.empty()) {
      std::string& v = row.Var(sysobj::LvProp);
      if (KindFor(o.lv_prop.size()) == LongValueKind::Inline) AppendInlineLongValue(v, o.lv_prop);
      else AppendLongValueReference(v, o.lv_prop.size(), PageRow(kCatalogueLongValuePage, lval.Add(o.lv_prop)));
    }
    page.Add(row.Build());
  }
  Store(page, kObjectsDataPage);
  Store(lval, kCatalogueLongValuePage);

  page.Reset(kSystemPages.aces);
  RowBuilder ace(AcesLayout());
  for (const AccessEntry& e : aces) {
    ace.Clear();
    ace.SetInt32(sysace::ObjectId, e.object_id);
    ace.Var(sysace::SID) = e.sid;
    ace.SetInt32(sysace::ACM, e.acm);
    ace.SetBoolean(sysace::FInheritable, e.inheritable);
    page.Add(ace.Build());
  }
  Store(page, kAcesDataPage);
}

// Up to 64 bytes go into the row itself, 65 to 4076 into the column's own long-value page with a
// 12-byte reference in the row. Call it after the row is cleared, since Clear would wipe the
// reference. Refusing a wrong column or an overlong value leaves status_ alone, so the writer
// stays usable.
Status DatabaseWriter::SetLongValue(uint16_t column, std::string_view data) {
  auto lv = std::find_if(long_values_.begin(), long_values_.end(),
                         [column](const LongValues& l) { return l.column == column; });
  if (lv == long_values_.end())
    return Status::Error("Column " + layout_.columns.at(column).name + " is not a memo column.");
  if (!status_) return status_;
  switch (KindFor(data.size())) {
    case LongValueKind::Inline: AppendInlineLongValue(row_.Var(column), data); break;
    case LongValueKind::Single: {
      const uint32_t at = AddToPage(lv->page, lv->number, kLongValueOwner, lv->pages, data);
      AppendLongValueReference(row_.Var(column), data.size(), at);
      break;
    }
    case LongValueKind::Chain:
      return Status::Error("A value of " + std::to_string(data.size()) + " bytes is too long for the column " +
                           layout_.columns[column].name + ".");
  }
  return Status::Ok();
}

Status DatabaseWriter::AppendRow() {
  if (!status_) return status_;
  const std::string& r = row_.Build();
  // An overlong row is refused before it reaches the page, so it is neither written nor counted
  // and status_ stays good.
  if (r.size() > kMaxRowSize) return Status::Error("A row of " + std::to_string(r.size()) + " bytes is too long.");
  (void)AddToPage(data_page_, data_page_number_, kUserDefinitionPage, data_pages_, r);
  ++rows_;
  return status_;
}

// A larger map gets a bitmap page for each window listed. The vector is indexed by window and
// keeps 0 for those not listed: windows 0 and 2 give {a, 0, b}. Sizing it by the last window
// relies on ascending order. This can number new pages, so it must run before WriteGlobalMap
// counts them.
std::string DatabaseWriter::MapRow(const std::vector<uint32_t>& pages) {
  if (FitsInline(pages)) return InlineMap(pages.empty() ? 0 : pages.front(), pages);
  const std::vector<uint32_t> windows = Windows(pages);
  std::vector<uint32_t> bitmap_page(windows.back() + 1, 0);
  for (uint32_t w : windows) {
    bitmap_page[w] = NewPage();
    PageBytes page = Blank();
    BuildBitmapPage(Bytes(page), w, pages);
    Store(std::move(page), bitmap_page[w]);
  }
  return ReferenceMap(bitmap_page);
}

void DatabaseWriter::WriteGlobalMap() {
  // Its set bits are the free pages: every page from the end of the file to
  // the end of the map, so the engine appends rather than overwrites.
  DataPage page(kGlobalMapOwner);
  const std::string spare = InlineMap(0, {});
  const uint32_t n = pages_;
  // Rounds up to whole bytes, with the inline size as the minimum: 1001 pages need 126 bytes,
  // whose 1008 bits leave 1001 to 1007 to mark as free.
  const size_t bitmap_bytes = std::max<size_t>(kInlineBitmapBytes, (n + 7) / 8);
  std::vector<uint32_t> free;
  for (uint32_t p = n; p < bitmap_bytes * 8; ++p) free.push_back(p);
  std::string map = InlineMap(0, free, bitmap_bytes);
  // The bitmap pages lengthen the file they describe, so k must cover n + k pages. If one covered
  // 100 pages, a file of 199 would need three: two cover 200, but the file would then have 201.
  if (map.size() + 2 + spare.size() + 2 > page.free_space()) {
    // Too many pages for one row: bitmap pages, themselves part of the file.
    uint32_t k = 1;
    while (size_t{k} * kPagesPerBitmapPage < size_t{n} + k) ++k;
    std::vector<uint32_t> bitmap_page;
    // These numbers run on from n without a gap, so the free pages begin at n + k.
    for (uint32_t w = 0; w < k; ++w) bitmap_page.push_back(NewPage());
    free.clear();
    for (uint32_t p = n + k; p < k * kPagesPerBitmapPage; ++p) free.push_back(p);
    for (uint32_t w = 0; w < k; ++w) {
      PageBytes bitmap = Blank();
      BuildBitmapPage(Bytes(bitmap), w, free);
      Store(std::move(bitmap), bitmap_page[w]);
    }
    map = ReferenceMap(bitmap_page);
  }
  page.Add(map);
  page.Add(spare);
  Store(page, kGlobalMapPage);
}

// Works from the contents to what describes them: open pages, usage maps, the definition, then the
// global map, the last step to number pages. A second call writes nothing.
Status DatabaseWriter::Finish() {
  if (finished_) return status_;
  finished_ = true;
  if (!status_) return status_;
  if (data_page_number_ != 0) Store(data_page_, data_page_number_);
  for (LongValues& lv : long_values_)
    if (lv.number != 0) Store(lv.page, lv.number);

  std::vector<std::string> maps;
  const std::vector<uint32_t> none;
  const std::vector<uint32_t> owned[kTableCount] = {{kObjectsDataPage}, {kAcesDataPage}, none, none, data_pages_};
  for (int t = 0; t < kTableCount; ++t) {
    maps.push_back(MapRow(owned[t]));
    maps.push_back(InlineMap(0, none));  // no page is kept for inserts
  }
  for (uint16_t c : ObjectsLayout().long_value_columns) {
    maps.push_back(MapRow(c == sysobj::LvProp ? std::vector<uint32_t>{kCatalogueLongValuePage} : none));
    maps.push_back(InlineMap(0, none));
  }
  // MSysQueries has no rows, but its columns still need their pairs here; without them the user
  // table's map rows would not start at UserFirstMapRow().
  for (size_t i = 0; i < QueriesLayout().long_value_columns.size(); ++i) {
    maps.push_back(InlineMap(0, none));
    maps.push_back(InlineMap(0, none));
  }
  for (const LongValues& lv : long_values_) {
    maps.push_back(MapRow(lv.pages));
    maps.push_back(InlineMap(0, none));
  }
  DataPage map_page(0);
  for (const std::string& m : maps) {
    if (!map_page.Fits(m.size())) return Status::Error("The table has too many memo columns.");
    map_page.Add(m);
  }
  Store(map_page, kMapPage);

  // The row count is final only now, so page 6 could not be filled earlier.
  TableDefinition def{layout_, false, rows_, TableMaps(kUser), LongValueMaps(UserFirstMapRow(), long_values_.size())};
  PageBytes definition = Blank();
  if (!BuildDefinitionPage(Bytes(definition), def))
    return Status::Error("The definition of the table " + table_name_ + " does not fit in one page.");
  Store(std::move(definition), kUserDefinitionPage);
  WriteGlobalMap();
  Drain(true);
  return status_;
}

}  // namespace vantrel::jet
