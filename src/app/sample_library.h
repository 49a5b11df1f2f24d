// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SAMPLES library that ships with the program: the first record of a new
// default library invites the user to open it, so the first start puts a copy
// beside that library.
#include <filesystem>

#include "common/status.h"

namespace vantrel {

inline constexpr const char* kSampleLibraryName = "SAMPLES.ZOR";

// Copies `source` (the installed sample library) to SAMPLES.ZOR in `dir`.
// Nothing is done when `source` is empty or missing (a copy of the program
// without its data) or when `dir` has a SAMPLES.ZOR already (it may be the
// user's own by now). The copy appears whole or not at all.
Status PlaceSampleLibrary(const std::filesystem::path& dir, const std::filesystem::path& source);

}  // namespace vantrel
