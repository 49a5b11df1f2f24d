#pragma once
// The small files Vantrel keeps beside the shared ones for habits of its own
// (vantrel-desktop.cfg, vantrel-labels.cfg). Any name in a shared folder may
// have been put there by someone else, so a side file is read only when it is a
// regular file of its own name (not a link, a pipe or a device), without ever
// waiting on it; they are written whole through ReplaceFileContents.
#include <cstddef>
#include <filesystem>
#include <string>

namespace vantrel {

// At most `max_bytes` + 1 bytes of `path` (so that a caller can tell a file
// larger than it takes); empty when the file is missing, unreadable, or not a
// regular file at that name.
std::string ReadSideFile(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace vantrel
