// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file writes that never leave a file half written, and bounded reads.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vantrel {

class FileOps;
FileOps& SystemFileOps();

// Writes `bytes` to a new file beside `path`, flushes it to disk and renames it
// over `path` (an OutputFile): a reader (or a crash) sees either the old
// contents or the new. An existing file keeps its mode, owner and group; one we
// may not write is refused.
Status ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, FileOps& ops = SystemFileOps());

// The temporary beside `target` while it is replaced:
// «LIST.TXT.~vantrel~HOST~PID~UNIQUE.tmp», so a folder shared by several
// machines shows whose it is and a start-up can tell which ones were left by a
// process that died. UNIQUE is random hex (RandomTemporaryPart), so no one can
// plant the names a process will use.
std::string TemporaryName(const std::filesystem::path& target, const std::string& host, long pid,
                          std::string_view unique);
struct TemporaryOwner {
  std::string host;
  long pid = 0;
};
std::optional<TemporaryOwner> ParseTemporaryName(const std::string& file_name);
// 16 random hex digits.
std::string RandomTemporaryPart();
// This machine's name as temporaries carry it.
std::string ThisHost();

// The user this program runs as (the owner of the files it creates).
uid_t RunningUser();
// Removes the temporaries in `dir` left by this host's processes that no longer
// run; returns how many. Other hosts' files, live processes' and files owned by
// anyone but `owner` are kept.
int RemoveStaleTemporaries(const std::filesystem::path& dir, const std::function<bool(long pid)>& process_alive,
                           uid_t owner = RunningUser());
// kill(pid, 0): true unless the process surely does not exist.
bool ProcessAlive(long pid);

enum class ReadOutcome { Ok, Missing, Error };

// Reads at most `max_bytes` from the start of `path` into `out`; the status
// names the file and the reason when the outcome is Error.
Result<ReadOutcome> ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out);

}  // namespace vantrel
