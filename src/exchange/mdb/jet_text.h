// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as Jet 4 stores it: UTF-16LE code units with no length and no
// terminator (the length is the value's slot), or "compressed": FF FE and then
// one byte per character, for text whose every character is U+0001..U+00FF.
// Readers tell the two apart by the FF FE alone; Windows-1252 has no character
// that becomes U+FEFF, so plain UTF-16 from it can never be mistaken.
#include <array>
#include <string>
#include <string_view>

namespace vantrel::jet {

// Unicode of each Windows-1252 byte (the code page maps one byte to one
// character), taken once from the program's codec; null while the codec
// cannot be loaded (common/ansi_text.h), so a writer can fail before it starts.
const std::array<char16_t, 256>* Cp1252ToUtf16();

// Appends Windows-1252 text in the stored form: compressed when `compressible`
// (the column allows it), 3 to 1024 characters and all in U+0001..U+00FF,
// otherwise UTF-16LE. Returns the bytes appended. Without the table (which
// the writer checks for first) bytes above 127 are written as U+FFFD.
size_t AppendText(std::string& out, std::string_view ansi, bool compressible);

// A column or object name in a definition: its byte length as u16 and the
// name in UTF-16LE, never compressed. Names are ASCII.
void AppendName(std::string& out, std::string_view ascii);
// A name in UTF-16LE alone (catalogue rows, property blobs).
std::string Utf16(std::string_view ascii);

}  // namespace vantrel::jet
