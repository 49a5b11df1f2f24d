// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EXPORT to Microsoft Access: the whole library as ZOR.MDB, a Jet 4 (Access
// 2000) database that today's Access opens, written by the program itself
// (src/exchange/mdb). One table ZOR_Library, seventeen columns named after
// the item fields, one row per record in record order; texts and notes at
// their full width with the trailing blanks, numbers unchanged.
#include <filesystem>
#include <vector>

#include "exchange/csv_export.h"
#include "exchange/mdb/table_definition.h"
#include "storage/item_fields.h"

namespace vantrel {

inline constexpr const char* kAccessFileName = "ZOR.MDB";
inline constexpr const char* kAccessTableName = "ZOR_Library";

// The columns in table order: the item field each is filled from.
inline constexpr ItemField kAccessColumns[] = {
    ItemField::Title,
    ItemField::Artist,
    ItemField::Category,
    ItemField::Catalog_Number,
    ItemField::Media_Type,
    ItemField::Rated,
    ItemField::Personal_Rating,
    ItemField::On_Loan_To,
    ItemField::Loaned_On,
    ItemField::Last_Loaned_To,
    ItemField::Date_Last_Borrowed,
    ItemField::Times_Borrowed,
    ItemField::Value,
    ItemField::Qty_in_Set,
    ItemField::Dated,
    ItemField::Location,
    ItemField::Notes,
};

// Name, type and size of each column, from the field table: a text field is a
// Text column of its width, the notes a Memo, the numbers Integer, Long, Double.
std::vector<jet::Column> AccessColumns();

// Whether the built-in writer can make the file: its header cipher and the
// Windows-1252 codec give what they must.
bool AccessWriterPresent();

// Writes the database to `file` through a temporary renamed over it; any
// failure leaves an older file of that name as it was. A Value that is not a
// number goes in as 0 (counted in bad_values). `creation_date` is an OLE date.
Result<ExportCount> WriteAccessDatabase(Library& library, const std::filesystem::path& file, Progress& progress,
                                        double creation_date, FileOps& ops = SystemFileOps());

// The menu item: the confirmation, the writer check, the two-record minimum,
// ZOR.MDB in `folder` (only that name is replaced), and the closing message.
ExportResult ExportAccessDatabaseCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                         Progress& progress, FileOps& ops = SystemFileOps());

}  // namespace vantrel
