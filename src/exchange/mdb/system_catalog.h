// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system tables of a fresh Jet 4 database and what they hold. Readers
// find tables through MSysObjects, whose definition is always on page 2:
// one row per object, a user table being a row of type 1 under the "Tables"
// container (Id 0x0F000001) with Flags 0 and the page of its definition as
// its Id. MSysACEs gives full access to the default owner; MSysQueries and
// MSysRelationships stay empty. The columns are those Access 2000 makes; no
// system table has an index.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/mdb/table_definition.h"

namespace vantrel::jet {

// MSysObjects column numbers the catalogue rows fill.
namespace sysobj {
inline constexpr uint16_t Id = 0, ParentId = 1, Name = 2, Type = 3, DateCreate = 4, DateUpdate = 5, Owner = 6,
                          Flags = 7, LvProp = 14;
}
// MSysACEs columns.
namespace sysace {
inline constexpr uint16_t ObjectId = 0, SID = 1, ACM = 2, FInheritable = 3;
}

TableLayout MSysObjectsLayout();
TableLayout MSysACEsLayout();
TableLayout MSysQueriesLayout();
TableLayout MSysRelationshipsLayout();

inline constexpr int32_t kTablesContainer = 0x0F000001;
inline constexpr int16_t kTableObject = 1;

struct CatalogObject {
  int32_t id;
  int32_t parent;
  std::string name;
  int16_t type;
  uint32_t flags;
  std::string owner;    // a 2-byte SID
  std::string lv_prop;  // property blob, empty for none
};

// The system tables' definition pages, in the order the catalogue lists them.
struct SystemTablePages {
  uint32_t objects = 2;
  uint32_t aces;
  uint32_t queries;
  uint32_t relationships;
};

// Every MSysObjects row: the containers, MSysDb with its properties, the
// four system tables and the one user table.
std::vector<CatalogObject> CatalogObjects(const SystemTablePages& pages, uint32_t user_table_page,
                                          const std::string& user_table_name);

struct AccessEntry {
  int32_t object_id;
  std::string sid;
  int32_t acm;
  bool inheritable;
};
std::vector<AccessEntry> AccessEntries(uint32_t user_table_page);

// MSysDb's properties as Access 2000 writes them ("MR2" blob):
// AccessVersion "08.50", Build 6620. They make the file an Access 2000 one.
std::string DatabaseProperties();

}  // namespace vantrel::jet
