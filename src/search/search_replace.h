// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Search and replace: one value of the media type, category or location put
// in place of another in every record of the library that holds it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "storage/item_fields.h"
#include "storage/library_file.h"

namespace vantrel {

inline constexpr const char* kReplaceCaption = "Searching & Replacing...";
inline constexpr const char* kIncompleteMessage = "Incomplete information";
inline constexpr const char* kNoMatchesMessage = "NO matches were found...";

// The field box's choices in its order: MEDIA TYPE, CATEGORY, LOCATION.
inline constexpr ItemField kReplaceFields[] = {ItemField::Media_Type, ItemField::Category, ItemField::Location};
inline constexpr const char* kReplaceFieldNames[] = {"MEDIA TYPE", "CATEGORY", "LOCATION"};

// Whether a stored value matches the search text: both with trailing blanks
// removed and in capitals, the whole value; leading blanks count.
bool ReplaceMatches(std::string_view stored, std::string_view search_ansi);

// Every live record whose `field` matches gets `replacement` (cut to the field's
// width), written one field at a time. Stops at the first failed read or write;
// `outcome` is the number of records changed either way.
Result<int32_t> ReplaceThroughout(Library& library, ItemField field, std::string_view search_ansi,
                                  std::string_view replacement_ansi, Progress& progress);

// The Start button: checks the texts (blank, or a character the library cannot
// hold), runs the replacement and tells the outcome. True when records were
// changed (the window then closes).
bool RunSearchAndReplace(Library& library, int field_index, const std::string& search_utf8,
                         const std::string& replacement_utf8, Progress& progress, Prompts& prompts);

}  // namespace vantrel
