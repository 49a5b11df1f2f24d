// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text in files is Windows-1252 (the old Windows ANSI code page); the rest of the
// program speaks UTF-8. Conversion goes through the system's iconv codec.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace vantrel {

// How the two converters are loaded: iconv_open, unless a test puts in a
// loader that fails as iconv_open does on a system without the code page.
// Putting one in drops the converters loaded so far; nullptr restores iconv_open.
using CodecLoader = iconv_t (*)(const char* to, const char* from);
void SetCodecLoader(CodecLoader loader);

// Whether both converters load. A failure says so in a sentence that follows
// "Could not write the file X: ". Whatever writes converted text to a file
// asks first; the conversions below never throw.
Status AnsiCodecStatus();

// Without the converters (see AnsiCodecStatus) ASCII still converts, as it is
// the same bytes in both; AnsiToUtf8 gives U+FFFD for every other byte, and
// Utf8ToAnsi refuses every other character, so nothing is stored changed.

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) come out as the C1 control of the same value, so
// nothing read from a file is lost or changed on the way through.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to Windows-1252. Empty optional when some character has no Windows-1252
// form (or the UTF-8 is malformed); `bad` then receives the first such character.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8, std::string* bad = nullptr);

// UTF-8 to Windows-1252 that never refuses: each character the code page cannot
// hold, and each malformed byte, becomes `stand_in`. Appends to `out`; returns
// how many were replaced. A caller that cuts the text to a width afterwards
// passes a stand-in the text never holds (NUL) to find the replaced characters
// it keeps. Without the converters every character beyond ASCII is replaced.
int32_t AppendUtf8AsAnsi(std::string& out, std::string_view utf8, char stand_in = '?');

// Windows-1252 to UTF-16 code units, one per byte (the undefined five as the C1
// control of the same value, as AnsiToUtf8); U+FFFD for every byte beyond
// ASCII without the converters.
std::u16string AnsiToUtf16(std::string_view ansi);

enum class Utf16Order { LittleEndian, BigEndian };
// UTF-16 to UTF-8, appended to `out`; a surrogate without its pair becomes
// U+FFFD. For text that comes in pieces: returns how many bytes at the end of
// `utf16` wait for the next piece (an odd byte, or a high surrogate whose pair
// may follow, at most 3), to be put before it. With `last` nothing waits: an
// odd byte is no character and a lone high surrogate becomes U+FFFD. Without
// the converters ASCII still converts and every other unit becomes U+FFFD.
size_t AppendUtf16AsUtf8(std::string& out, std::string_view utf16, Utf16Order order, bool last);

// Length of the well-formed UTF-8 sequence at s[i] (its character in `cp`), 0
// when malformed (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp);

// Whether bytes fed in pieces are valid UTF-8 so far and hold a byte above 127.
class Utf8Check {
 public:
  void Feed(std::string_view bytes);
  bool valid() const { return valid_; }
  bool high() const { return high_; }
  // No sequence is left open at the end of what was fed.
  bool complete() const { return need_ == 0; }

 private:
  bool valid_ = true, high_ = false;
  int need_ = 0, len_ = 0;
  char32_t cp_ = 0;
};

// Upper case in Windows-1252: ASCII letters, the accented Latin-1 letters and
// the š/œ/ž/ÿ of the 0x80 block; ß and the rest stay.
char AnsiUpperChar(char c);
std::string AnsiUpper(std::string_view ansi);
// AnsiUpper of n bytes from src to dst (which may be src), many bytes per
// step; returns dst + n.
char* AnsiUpperCopy(char* dst, const char* src, size_t n);

// Whether `text` holds `upper_key` (a text already in AnsiUpper form) when
// upper-cased, without upper-casing it: each key byte has at most one other
// byte that upper-cases to it, so candidates are found sixteen at a time.
bool AnsiContainsNoCase(std::string_view text, std::string_view upper_key);
// The other byte that upper-cases to `upper` (an AnsiUpper byte), or `upper`
// itself where there is none: 'a' for 'A', 0xFF for 0x9F.
char AnsiLowerTwin(char upper);
// Whether AnsiUpper(text) starts with `upper_key`.
bool AnsiStartsWithNoCase(std::string_view text, std::string_view upper_key);

// Case-insensitive order of Windows-1252 texts (upper-cased bytes, unsigned).
int AnsiCompareNoCase(std::string_view a, std::string_view b);

// Trimming of blanks (spaces only, as the stored fields are padded with them).
std::string_view TrimRight(std::string_view s);
// The length of p[0..n) without its trailing blanks.
size_t BlankTrimmedLength(const char* p, size_t n);
std::string_view TrimLeft(std::string_view s);
std::string_view Trim(std::string_view s);

}  // namespace vantrel
