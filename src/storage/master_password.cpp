// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/master_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

using Salt = std::array<unsigned char, kPasswordSaltBytes>;
using Digest = std::array<unsigned char, kPasswordDigestBytes>;

// Keeps the master password in the settings as a mark, a salt and a derived digest, and checks
// answers against it. Both setting and checking pass the text through the same upper-casing and
// right-trimming, without which equal passwords would give different digests. The first stored
// byte alone decides whether the field is read as protected or as plain text.
// ProtectMasterPassword converts plain text by handing it to SetMasterPassword.
std::string Normalized(std::string_view password) { return AnsiUpper(TrimRight(password)); }

bool DigestOf(const std::string& normalized, const Salt& salt, Digest& out) {
  return PKCS5_PBKDF2_HMAC(normalized.data(), static_cast<int>(normalized.size()), salt.data(),
                           static_cast<int>(salt.size()), kMasterPasswordIterations, EVP_sha256(),
                           static_cast<int>(out.size()), out.data()) == 1;
}

void NewSalt(Salt& salt) {
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) == 1) return;
  // The salt only has to differ between passwords; it need not be secret.
  std::random_device rd;
  for (auto& b : salt) b = static_cast<unsigned char>(rd());
}

}  // namespace

bool IsProtectedPassword(const Settings& settings) { return settings.MasterPassword[0] == kProtectedPasswordMark; }

bool HasMasterPassword(const Settings& settings) {
  std::string_view stored(settings.MasterPassword.data(), settings.MasterPassword.size());
  return IsProtectedPassword(settings) || !TrimRight(stored).empty();
}

Status SetMasterPassword(Settings& settings, std::string_view plain_ansi) {
  const std::string normalized = Normalized(plain_ansi);
  if (normalized.empty()) {
    settings.MasterPassword.fill(' ');
    return Status::Ok();
  }
  Salt salt;
  NewSalt(salt);
  Digest digest;
  // The digest is complete before any stored byte changes, so a failure here leaves the old
  // password in force.
  if (!DigestOf(normalized, salt, digest))
    return Status::Error("The master password could not be protected; it was not changed.");
  auto* out = reinterpret_cast<unsigned char*>(settings.MasterPassword.data());
  out[0] = static_cast<unsigned char>(kProtectedPasswordMark);
  std::copy(salt.begin(), salt.end(), out + 1);
  // The mark and the salt take 1 + 4 bytes, so the digest starts at byte 5 and its 15 bytes end at
  // byte 19, filling the field exactly.
  std::copy(digest.begin(), digest.end(), out + 1 + salt.size());
  return Status::Ok();
}

bool CheckMasterPassword(const Settings& settings, std::string_view answer_ansi) {
  const std::string answer = Normalized(answer_ansi);
  if (!IsProtectedPassword(settings)) {
    std::string_view stored(settings.MasterPassword.data(), settings.MasterPassword.size());
    // Both sides are normalized, so a stored "ABC" padded with spaces matches "abc"; an all-blank
    // field becomes empty and matches only a blank answer.
    return Normalized(stored) == answer;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(settings.MasterPassword.data());
  Salt salt;
  // The stored salt has to be used again, as a new one would give another digest for the same
  // password.
  std::copy(in + 1, in + 1 + salt.size(), salt.begin());
  Digest digest;
  if (!DigestOf(answer, salt, digest)) return false;
  // CRYPTO_memcmp takes the same time wherever the bytes differ, which an ordinary comparison does
  // not promise.
  return CRYPTO_memcmp(digest.data(), in + 1 + salt.size(), digest.size()) == 0;
}

Status ProtectMasterPassword(Settings& settings) {
  // Protected bytes must not pass through again: they would be hashed as if they were the
  // password, and the real one would no longer match.
  if (IsProtectedPassword(settings) || !HasMasterPassword(settings)) return Status::Ok();
  std::string_view stored(settings.MasterPassword.data(), settings.MasterPassword.size());
  // stored views the very bytes being replaced; this works because SetMasterPassword makes its
  // normalized copy before it writes.
  return SetMasterPassword(settings, stored);
}

}  // namespace vantrel
