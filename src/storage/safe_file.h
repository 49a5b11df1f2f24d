#pragma once
// Whole-file writes that never leave a file half written, and bounded reads.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vantrel {

// Writes `bytes` to a new file beside `path`, flushes it to disk and renames it
// over `path`: a reader (or a crash) sees either the old contents or the new.
// An existing file keeps its permission bits; one we may not write is refused.
Status ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

enum class ReadOutcome { Ok, Missing, Error };

// Reads at most `max_bytes` from the start of `path` into `out`. `error` gets
// the reason of a failure (not of a missing file).
ReadOutcome ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out,
                          std::string* error = nullptr);

}  // namespace vantrel
