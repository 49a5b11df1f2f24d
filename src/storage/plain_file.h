// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files the program did not create may be anything by now: a named pipe whose
// open() waits for a writer for ever, a device, a folder. Every such file is
// opened without waiting (O_NONBLOCK), looked at (fstat) and taken only when it
// is a plain (regular) file.
#include <sys/types.h>

#include <string>

namespace vantrel {

// "a named pipe", "a folder", "a file" (a plain one), ...
const char* FileKind(mode_t mode);
// Why a file of this type is neither read nor written over
// ("it is a named pipe, not a file"); empty for a plain file.
std::string NotAPlainFile(mode_t mode);

// For a descriptor just opened with O_NONBLOCK: empty when it is a plain file
// (it then blocks again as usual), otherwise the reason it is refused (the
// caller closes it).
std::string CheckPlainFile(int fd);

// Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, maybe O_NOFOLLOW)
// as above. The descriptor; or -1 with errno set (ENOENT when there is no
// file) and `why` giving the reason fit for a message.
int OpenPlainFile(const std::string& path, int flags, std::string& why);

}  // namespace vantrel
