// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The permission bits as they stop an ordinary user, whoever runs the tests:
// root may read and write every file, so a test that wants a read-only file
// refused puts these in place of the system's open and access calls. A file
// without any write bit is refused for writing, one without any read bit for
// reading, with EACCES as the kernel gives it; everything else goes through.
#include <string>

#include "storage/block_file.h"
#include "storage/file_commit.h"

namespace vantrel::testing {

int OpenAsOrdinaryUser(const char* path, int flags, mode_t mode);

class OrdinaryUserFileOps : public FileOps {
 public:
  int access(const std::string& path, int mode) override;
};

// PosixFileOpener over OpenAsOrdinaryUser.
inline FileOpener OrdinaryUserOpener() { return PosixFileOpener(OpenAsOrdinaryUser); }

}  // namespace vantrel::testing
