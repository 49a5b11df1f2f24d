// SPDX-License-Identifier: GPL-3.0-or-later
// make_samples: turns the readable sample source (samples.json) into the
// SAMPLES.ZOR library the program ships. Run by the build; every value is
// checked, so a typo in the source fails the build instead of shipping a
// record cut short or a media type the pick lists do not know.
//   make_samples SOURCE.json OUTPUT.ZOR
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/ansi_text.h"
#include "storage/byte_order.h"
#include "storage/item_fields.h"
#include "storage/library_file.h"
#include "storage/library_rewrite.h"
#include "storage/pick_lists.h"

namespace {

using namespace vantrel;
using nlohmann::json;

// Thrown by every check on the source. RecordsOf catches it to put the record's number in front,
// and main prints the message and ends with 1.
struct BadSource {
  std::string message;
};

// Header fields are skipped, so a source that names one is refused just like a misspelt name. The
// match is exact, including case, and the returned reference points into kRecordFields.
const ItemFieldInfo& ItemFieldNamed(const std::string& name) {
  for (const ItemFieldInfo& f : kRecordFields)
    if (!f.header && name == f.name) return f;
  throw BadSource{"'" + name + "' is not an item field"};
}

// Notes may be written as a list of lines; the record keeps them with CR LF.
std::string TextOf(const json& v, const std::string& field) {
  // Any field may be given as a plain string; only Notes may also be a list.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array() && field == "Notes") {
    std::string joined;
    for (const json& line : v) {
      if (!line.is_string()) throw BadSource{"every line of Notes must be a text"};
      // The break goes between lines, not after the last: ["a", "", "b"] becomes a, CR LF, CR LF,
      // b.
      if (!joined.empty()) joined += "\r\n";
      joined += line.get<std::string>();
    }
    return joined;
  }
  throw BadSource{field + " must be a text"};
}

// Compares whole texts byte for byte in the stored encoding, so a difference in case or a trailing
// space is refused. The text goes back to UTF-8 only for the message.
void CheckInList(const std::string& ansi, const std::vector<std::string>& list, const std::string& field) {
  if (std::find(list.begin(), list.end(), ansi) == list.end())
    throw BadSource{field + " '" + AnsiToUtf8(ansi) + "' is not in the shipped list"};
}

// Works on the encoded form of the record, where f.offset and f.width apply: encode, overwrite one
// field, decode again. Since each check throws before the final decode, a refused value leaves the
// caller's record unchanged.
void SetField(ItemRecord& record, const ItemFieldInfo& f, const json& v) {
  uint8_t bytes[ItemRecord::kSize];
  record.Encode(bytes);
  uint8_t* at = bytes + f.offset;
  switch (f.kind) {
    case FieldKind::Text: {
      std::string bad;
      std::optional<std::string> ansi = Utf8ToAnsi(TextOf(v, f.name), &bad);
      if (!ansi) throw BadSource{std::string(f.name) + " holds '" + bad + "', which Windows-1252 cannot store"};
      // Measured after the conversion, because the width counts stored bytes: an é takes two bytes
      // in the UTF-8 source but one here.
      if (ansi->size() > f.width)
        throw BadSource{std::string(f.name) + " is " + std::to_string(ansi->size()) + " bytes; the field holds " +
                        std::to_string(f.width)};
      if (f.field == ItemField::Media_Type) CheckInList(*ansi, DefaultMediaTypes(), f.name);
      if (f.field == ItemField::Category) CheckInList(*ansi, DefaultCategories(), f.name);
      // The whole field is filled with spaces first, so a short text ends in padding and nothing
      // of the earlier value stays behind it.
      std::memset(at, ' ', f.width);
      std::memcpy(at, ansi->data(), ansi->size());
      break;
    }
    case FieldKind::Integer:
    case FieldKind::Long: {
      // A number written as 3.0 is refused too, since the parser keeps it as a floating-point
      // value.
      if (!v.is_number_integer()) throw BadSource{std::string(f.name) + " must be a whole number"};
      const int64_t n = v.get<int64_t>();
      // The range is tested in 64 bits before narrowing: 40000 is refused for an Integer, whose
      // top is 32767, but fits a Long.
      const int64_t lo = f.kind == FieldKind::Integer ? INT16_MIN : INT32_MIN;
      const int64_t hi = f.kind == FieldKind::Integer ? INT16_MAX : INT32_MAX;
      if (n < lo || n > hi) throw BadSource{std::string(f.name) + " is out of range"};
      if (f.kind == FieldKind::Integer) PutLe16(at, static_cast<int16_t>(n));
      else PutLe32(at, static_cast<int32_t>(n));
      break;
    }
    case FieldKind::Double:
      if (!v.is_number()) throw BadSource{std::string(f.name) + " must be a number"};
      PutLeDouble(at, v.get<double>());
      break;
  }
  record = ItemRecord::Decode(bytes);
}

std::vector<ItemRecord> RecordsOf(const json& source) {
  if (!source.is_object() || !source.contains("records") || !source["records"].is_array())
    throw BadSource{"the source must be an object with a list 'records'"};
  std::vector<ItemRecord> records;
  for (const json& item : source["records"]) {
    // Counted from 1 over the records accepted so far: with two in the list, a fault in the next
    // is reported as "record 3: ".
    const std::string where = "record " + std::to_string(records.size() + 1) + ": ";
    if (!item.is_object()) throw BadSource{where + "not an object"};
    ItemRecord r = ItemRecord::Blank();
    try {
      // Fields the item doesn't mention keep what Blank gave them.
      for (const auto& [key, value] : item.items()) SetField(r, ItemFieldNamed(key), value);
    } catch (const BadSource& bad) {
      throw BadSource{where + bad.message};
    }
    // Tested once all the fields are set, so a Title left out and one left blank are refused
    // alike.
    if (r.Title.blank()) throw BadSource{where + "has no Title"};
    records.push_back(r);
  }
  if (records.empty()) throw BadSource{"the source has no records"};
  return records;
}

}  // namespace

// Ends with 2 for wrong usage, 1 for a bad source or a failed write, and 0 on success. The source
// is read and checked in full before the old output is removed, so a bad source leaves that file
// in place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_samples SOURCE.json OUTPUT.ZOR\n";
    return 2;
  }
  const std::string source_path = argv[1], output = argv[2];
  std::vector<ItemRecord> records;
  try {
    std::ifstream in(source_path, std::ios::binary);
    if (!in) throw BadSource{"cannot read the file"};
    records = RecordsOf(json::parse(in));
  } catch (const BadSource& bad) {
    std::cerr << source_path << ": " << bad.message << "\n";
    return 1;
  } catch (const json::exception& e) {
    std::cerr << source_path << ": " << e.what() << "\n";
    return 1;
  }
  // The library is written anew each time, through the same staged rewrite as
  // the program's sort and imports.
  std::error_code ec;
  std::filesystem::remove(output, ec);
  Library library;
  if (Status s = library.OpenLibraryFile(output); !s) {
    std::cerr << s.message() << "\n";
    return 1;
  }
  LibraryRewrite rewrite(library);
  Status s = rewrite.Begin();
  // Record numbers start at 1, and the first failed Put ends the loop with its status kept in s.
  // Three records are put as 1, 2 and 3, then committed with a count of 3.
  for (size_t i = 0; s && i < records.size(); ++i) s = rewrite.Put(static_cast<int32_t>(i + 1), records[i]);
  if (s) s = rewrite.Commit(static_cast<int32_t>(records.size()));
  // Closed on success and failure alike, before the failure branch removes the file.
  library.Close();
  if (!s) {
    std::cerr << s.message() << "\n";
    // A failed run must not leave an output that the build could take for a finished library.
    std::filesystem::remove(output, ec);
    return 1;
  }
  std::cout << output << ": " << records.size() << " records\n";
  return 0;
}
