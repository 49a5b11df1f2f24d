// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vantrel-tool's read-only commands that pick records: search (the main
// window's criteria) and list (the list window's LIST.TXT).
#include <string>
#include <vector>

#include "storage/item_record.h"

namespace vantrel::tool {

// One JSON object with the record's seventeen item fields, as `dump` prints it
// (texts in UTF-8, trailing blanks and NUL bytes removed), without the line end.
std::string RecordJsonLine(const ItemRecord& record);

// Write to stderr "vantrel-tool: MESSAGE"; return 1.
int Fail(const std::string& message);

// search LIBRARY --by FIELD --lock TYPE --on TEXT [--json|--csv]; args after the command.
int SearchCommand(const std::vector<std::string>& args);

// list LIBRARY [--by FIELD --lock TYPE --on TEXT] [--sorted] --style single|multi [--out FILE]:
// the list window's LIST.TXT of the records the criteria find.
int ListCommand(const std::vector<std::string>& args);

}  // namespace vantrel::tool
