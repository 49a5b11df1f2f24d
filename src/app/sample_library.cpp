// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sample_library.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/output_file.h"

namespace vantrel {

// Puts a copy of the sample library into a folder by reading the source whole into memory and
// writing it out through an OutputFile. A source that is not a regular file, or a target name
// already in use, ends the call early and counts as success.
Status PlaceSampleLibrary(const std::filesystem::path& dir, const std::filesystem::path& source) {
  std::error_code ec;
  if (source.empty() || !std::filesystem::is_regular_file(source, ec)) return Status::Ok();
  const std::filesystem::path target = dir / kSampleLibraryName;
  // Looks at the name itself without following links, so a link whose target is gone still counts
  // as taken.
  if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) return Status::Ok();
  std::ifstream in(source, std::ios::binary);
  std::ostringstream read;
  if (in.is_open()) read << in.rdbuf();
  const std::string bytes = read.str();
  // Comparing sizes catches a read that stopped early without setting the stream's bad bit.
  if (!in.is_open() || in.bad() || bytes.size() != std::filesystem::file_size(source, ec))
    return Status::Error("The SAMPLES library " + source.string() + " could not be read: " + std::strerror(errno) +
                         ".");
  OutputFile out(target);
  Status s = out.Open();
  // After a failure the later steps are skipped, so Commit follows only a complete write.
  if (s) s = out.Write(bytes);
  if (s) s = out.Commit();
  if (!s) return Status::Error(s.message() + "  The SAMPLES library was not copied to " + dir.string() + ".");
  return Status::Ok();
}

}  // namespace vantrel
