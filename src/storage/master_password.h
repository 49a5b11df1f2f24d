// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The master password at rest: the settings never hold it as readable text.
//
// Protected form, filling the 20 bytes of MasterPassword:
//   byte 0      kProtectedPasswordMark (0x01; earlier versions stored typed,
//               upper-case text padded with spaces, which cannot start so)
//   bytes 1-4   random salt
//   bytes 5-19  the first 15 bytes of PBKDF2-HMAC-SHA256 over the password,
//               upper case, trailing blanks removed
// 20 spaces mean no password.
#include <cstddef>
#include <string_view>

#include "common/status.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr int kMasterPasswordIterations = 200000;
inline constexpr char kProtectedPasswordMark = '\x01';
inline constexpr size_t kPasswordSaltBytes = 4;
inline constexpr size_t kPasswordDigestBytes = 20 - 1 - kPasswordSaltBytes;

// Stores the protected form of `plain_ansi`, or 20 spaces when it is blank.
Status SetMasterPassword(Settings& settings, std::string_view plain_ansi);

// Whether `answer_ansi` (any letter case, trailing blanks ignored) is the master
// password. Readable text from earlier versions is compared as text; no password
// accepts only a blank answer.
bool CheckMasterPassword(const Settings& settings, std::string_view answer_ansi);

bool HasMasterPassword(const Settings& settings);
bool IsProtectedPassword(const Settings& settings);

// Turns readable text left by an earlier version into the protected form;
// does nothing to a protected or blank password.
Status ProtectMasterPassword(Settings& settings);

}  // namespace vantrel
