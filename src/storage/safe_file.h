#pragma once
// Whole-file writes that never leave a file half written, and bounded reads.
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
// «LIST.TXT.~vantrel~HOST~PID~N.tmp», so a folder shared by several machines
// shows whose it is and a start-up can tell which ones were left by a process
// that died.
std::string TemporaryName(const std::filesystem::path& target, const std::string& host, long pid, unsigned n);
struct TemporaryOwner {
  std::string host;
  long pid = 0;
};
std::optional<TemporaryOwner> ParseTemporaryName(const std::string& file_name);
// This machine's name as temporaries carry it.
std::string ThisHost();

// Removes the temporaries in `dir` left by this host's processes that no longer
// run; returns how many. Other hosts' files and live processes' are kept.
int RemoveStaleTemporaries(const std::filesystem::path& dir, const std::function<bool(long pid)>& process_alive);
// kill(pid, 0): true unless the process surely does not exist.
bool ProcessAlive(long pid);

enum class ReadOutcome { Ok, Missing, Error };

// Reads at most `max_bytes` from the start of `path` into `out`; the status
// names the file and the reason when the outcome is Error.
Result<ReadOutcome> ReadFileStart(const std::filesystem::path& path, size_t max_bytes, std::string& out);

}  // namespace vantrel
