// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/mdb/system_catalog.h"

#include "exchange/mdb/jet_bytes.h"
#include "exchange/mdb/jet_text.h"

namespace vantrel::jet {
namespace {

// Builds the content of a new database's system tables: four column layouts, the object rows, the
// access rows and a property blob. TableLayout numbers columns in list order, so the sysobj and
// sysace constants of the header hold only while these lists keep their order. CatalogObjects uses
// definition page numbers as object ids and puts the result of DatabaseProperties in the MSysDb
// row. AccessEntries names the user table by the same id, so both must be given the same page. No
// call changes any shared state.
constexpr uint8_t kSys = kSystemColumn | kUpdatable;
constexpr uint8_t kSysBinary = kSystemColumn | kSystemBinary | kUpdatable;
// 255 characters at 2 bytes each; the Binary columns below use the same limit.
constexpr uint16_t kText255 = 510;

// SIDs of Access's default workgroup: the engine's objects belong to A7 31,
// the database's to A6 33 (also the owner of new objects).
const std::string kEngineOwner("\xA7\x31", 2);
const std::string kDatabaseOwner("\xA6\x33", 2);
constexpr int32_t kFullAccess = 0xFFFFF;  // every permission bit
constexpr uint32_t kJetSystemObject = 0x80000000u;

// Leaves number, var_slot and fixed_offset at 0; the TableLayout constructor fills them in.
Column C(const char* name, ColumnType type, uint16_t length, uint8_t flags = kSys) {
  return Column{name, type, length, flags};
}

}  // namespace

// A column added anywhere but at the end shifts the numbers after it: LvProp must stay fifteenth
// to match sysobj::LvProp = 14. The seven Memo and Ole columns each need a pair of usage maps in
// the table definition.
TableLayout MSysObjectsLayout() {
  return TableLayout({
      C("Id", ColumnType::Long, 4),
      C("ParentId", ColumnType::Long, 4),
      C("Name", ColumnType::Text, kText255),
      C("Type", ColumnType::Integer, 2),
      C("DateCreate", ColumnType::DateTime, 8),
      C("DateUpdate", ColumnType::DateTime, 8),
      C("Owner", ColumnType::Binary, kText255, kSysBinary),
      C("Flags", ColumnType::Long, 4),
      C("Database", ColumnType::Memo, 0),
      C("Connect", ColumnType::Memo, 0),
      C("ForeignName", ColumnType::Text, kText255),
      C("RmtInfoShort", ColumnType::Binary, kText255),
      C("RmtInfoLong", ColumnType::Ole, 0),
      C("Lv", ColumnType::Ole, 0),
      C("LvProp", ColumnType::Ole, 0),
      C("LvModule", ColumnType::Ole, 0),
      C("LvExtra", ColumnType::Ole, 0),
  });
}

// ObjectId and ACM lie at fixed offsets 0 and 4, and FInheritable gets the byte at 8, so the fixed
// area is 9 bytes long.
TableLayout MSysACEsLayout() {
  return TableLayout({
      C("ObjectId", ColumnType::Long, 4),
      C("SID", ColumnType::Binary, kText255, kSysBinary),
      C("ACM", ColumnType::Long, 4),
      C("FInheritable", ColumnType::Boolean, 1),
  });
}

// LvExtra is a Long here, not an Ole column as in MSysObjects, so it lies in the fixed area.
// Expression is the one column that needs long-value maps.
TableLayout MSysQueriesLayout() {
  return TableLayout({
      C("ObjectId", ColumnType::Long, 4),
      C("Attribute", ColumnType::Byte, 1),
      C("Order", ColumnType::Binary, kText255),
      C("Name1", ColumnType::Text, kText255),
      C("Name2", ColumnType::Text, kText255),
      C("Expression", ColumnType::Memo, 0),
      C("Flag", ColumnType::Integer, 2),
      C("LvExtra", ColumnType::Long, 4),
  });
}

// Five Text columns take var slots 0 to 4 and three Longs fill 12 fixed bytes; with no Memo or Ole
// column, the definition has no long-value maps.
TableLayout MSysRelationshipsLayout() {
  return TableLayout({
      C("szRelationship", ColumnType::Text, kText255),
      C("grbit", ColumnType::Long, 4),
      C("ccolumn", ColumnType::Long, 4),
      C("icolumn", ColumnType::Long, 4),
      C("szObject", ColumnType::Text, kText255),
      C("szColumn", ColumnType::Text, kText255),
      C("szReferencedObject", ColumnType::Text, kText255),
      C("szReferencedColumn", ColumnType::Text, kText255),
  });
}

// Gives 15 rows: eight listed at once, six containers from the loop, and the user table last.
// Parents are linked by id alone, so a changed container id must change in its children too.
std::vector<CatalogObject> CatalogObjects(const SystemTablePages& pages, uint32_t user_table_page,
                                          const std::string& user_table_name) {
  constexpr int32_t kRoot = 0x0F000000;
  constexpr int32_t kDatabases = 0x0F000002;
  constexpr int16_t kContainer = 3, kDatabase = 2;
  auto id = [](uint32_t v) { return static_cast<int32_t>(v); };
  std::vector<CatalogObject> out = {
      {kTablesContainer, kRoot, "Tables", kContainer, kJetSystemObject, kEngineOwner, {}},
      {kDatabases, kRoot, "Databases", kContainer, kJetSystemObject, kEngineOwner, {}},
      {0x0F000003, kRoot, "Relationships", kContainer, kJetSystemObject, kEngineOwner, {}},
      {0x10000000, kDatabases, "MSysDb", kDatabase, kJetSystemObject, kDatabaseOwner, DatabaseProperties()},
      {id(pages.objects), kTablesContainer, "MSysObjects", kTableObject, kJetSystemObject, kEngineOwner, {}},
      {id(pages.aces), kTablesContainer, "MSysACEs", kTableObject, kJetSystemObject, kEngineOwner, {}},
      {id(pages.queries), kTablesContainer, "MSysQueries", kTableObject, kJetSystemObject, kEngineOwner, {}},
      {id(pages.relationships),
       kTablesContainer,
       "MSysRelationships",
       kTableObject,
       kJetSystemObject,
       kEngineOwner,
       {}},
  };
  // The containers Access keeps its own objects in.
  const char* access_containers[] = {"DataAccessPages", "Forms", "Modules", "Reports", "Scripts", "SysRel"};
  // The ids count up from the lowest int32_t: DataAccessPages gets 0x80000000 and SysRel
  // 0x80000005. All six are negative, which keeps them apart from the 0x0F... ids and from page
  // numbers.
  int32_t next = static_cast<int32_t>(0x80000000u);
  for (const char* name : access_containers) out.push_back({next++, kRoot, name, kContainer, 0, kDatabaseOwner, {}});
  out.push_back({id(user_table_page), kTablesContainer, user_table_name, kTableObject, 0, kDatabaseOwner, {}});
  return out;
}

// The first entry is for the Tables container and is inheritable; the second is for the user table
// itself and is not.
std::vector<AccessEntry> AccessEntries(uint32_t user_table_page) {
  return {{kTablesContainer, kDatabaseOwner, kFullAccess, true},
          {static_cast<int32_t>(user_table_page), kDatabaseOwner, kFullAccess, false}};
}

// Builds both chunk bodies first, because each chunk starts with its own length. Properties refer
// to their names by position in the names chunk, so the order of the name list and the indexes
// passed to entry must agree: 0 is AccessVersion, 1 is Build.
std::string DatabaseProperties() {
  // "MR2\0", then chunks of u32 length (itself included) and u16 type.
  std::string names;  // chunk 0x0080: the property names
  for (const char* n : {"AccessVersion", "Build"}) AppendName(names, n);
  std::string object;   // chunk 0x0000: the database object's own properties
  Append32(object, 6);  // header length: itself and the (empty) object name
  Append16(object, 0);
  auto entry = [&object](uint8_t type, uint16_t name_index, const std::string& value) {
    // The 8 bytes are this length, the flag, the type, the name index and the value length (2 + 1
    // + 1 + 2 + 2). Build, with a 4-byte value, makes an entry of 12.
    Append16(object, static_cast<uint16_t>(8 + value.size()));
    Append8(object, 0);  // no DDL flag
    Append8(object, type);
    Append16(object, name_index);
    Append16(object, static_cast<uint16_t>(value.size()));
    object += value;
  };
  entry(static_cast<uint8_t>(ColumnType::Text), 0, Utf16("08.50"));
  std::string build;
  Append32(build, 6620);
  entry(static_cast<uint8_t>(ColumnType::Long), 1, build);

  // Length 4 takes in the literal's closing NUL, which is part of the signature.
  std::string out("MR2", 4);
  auto chunk = [&out](uint16_t type, const std::string& body) {
    // 6 is this length field (4) and the type (2), so an empty body would still give 6.
    Append32(out, static_cast<uint32_t>(6 + body.size()));
    Append16(out, type);
    out += body;
  };
  chunk(0x0080, names);
  chunk(0x0000, object);
  return out;
}

}  // namespace vantrel::jet
