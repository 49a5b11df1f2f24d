// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion of libraries written by older versions of the program.
#include "common/progress.h"
#include "common/status.h"
#include "storage/library_file.h"

namespace vantrel {

// True when record 1's FormatVersion (trailing blanks removed) is not "5.2".
bool NeedsFormatUpdate(const ItemRecord& first);

// Updates records 2 to the record count in place by the rules for the version
// found in record 1, stamping each with "5.2" (records already stamped are
// skipped, so an interrupted update resumes), then converts record 1 and stamps
// it with "5.2" and the lock in the same write.
Status UpdateLibraryFormat(Library& library, Progress& progress);

}  // namespace vantrel
