#pragma once
// Conversion of libraries written by older versions of the program.
#include "common/progress.h"
#include "common/status.h"
#include "storage/library_file.h"

namespace vantrel {

// True when record 1's FormatVersion (trailing blanks removed) is not "5.2".
bool NeedsFormatUpdate(const ItemRecord& first);

// Updates records 1 to the record count in place by the rules for the version
// found in record 1 (read once), then stamps record 1 with "5.2" and the lock.
Status UpdateLibraryFormat(Library& library, Progress& progress);

}  // namespace vantrel
