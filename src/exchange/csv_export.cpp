// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_export.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

constexpr const char* kConfirmText =
    "ZOR will create a file called ASCIICOM.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kDoneText = "The file ASCIICOM.TXT has been created in the current directory.";

// The twelve fields of a line, in the order other programs expect them.
constexpr ItemField kLineFields[] = {
    ItemField::Personal_Rating, ItemField::Title,          ItemField::Artist,   ItemField::Rated,
    ItemField::Media_Type,      ItemField::Catalog_Number, ItemField::Value,    ItemField::Qty_in_Set,
    ItemField::Dated,           ItemField::Location,       ItemField::Category, ItemField::Notes,
};

// Each byte as it goes inside the quotes: NUL, CR and LF a blank, a double
// quote an apostrophe, everything else itself (a table, not branches: long
// notes full of line breaks are common).
constexpr std::array<char, 256> kCleaned = [] {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<char>(i);
  t['\0'] = t['\r'] = t['\n'] = ' ';
  t['"'] = '\'';
  return t;
}();

// The field without its tail of blanks and NULs (a NUL is a blank).
void AppendTrimmed(std::string& out, std::string_view stored) {
  size_t end = stored.size();
  // Mostly blank fields are the rule: the blank tail goes by in blocks, first
  // compared with blanks, then eight bytes at a time (a byte is a blank or a
  // NUL exactly when OR-ing 0x20 into it gives 0x20), then byte by byte.
  static constexpr char kSpaces[33] = "                                ";
  while (end >= 32 && std::memcmp(stored.data() + end - 32, kSpaces, 32) == 0) end -= 32;
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (end >= 8) {
    uint64_t w;
    std::memcpy(&w, stored.data() + end - 8, 8);
    if ((w | kBlanks) != kBlanks) break;
    end -= 8;
  }
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  out.append(stored.data(), end);
}

// Every quote an apostrophe, every NUL, CR and LF a blank; sixteen bytes at a
// time (GCC and Clang vector types), the few left over one by one.
void CleanBytes(uint8_t* to, size_t n) {
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 v;
    std::memcpy(&v, to + i, 16);
    const Bytes16 quote = v == '"';
    const Bytes16 blank = (v == 0) | (v == '\r') | (v == '\n');
    v = (v & ~(quote | blank)) | (quote & '\'') | (blank & ' ');
    std::memcpy(to + i, &v, 16);
  }
  for (; i < n; ++i) to[i] = static_cast<uint8_t>(kCleaned[to[i]]);
}

}  // namespace

void AppendNumberText(std::string& out, int64_t value) {
  char buf[24];
  if (value >= 0) out += ' ';
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendNumberText(std::string& out, double value) {
  // The shortest digits that give the value back are the number text's digits
  // whenever there are at most 15 and no exponent is needed; the rest take the
  // general, slower route. What is no number has no text a reader takes back:
  // it goes out as 0, as the Access export stores it.
  if (value == 0 || !std::isfinite(value)) {
    out += " 0";
    return;
  }
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  const size_t e = sci.find('e');
  const bool negative = sci[0] == '-';
  char digits[20];
  size_t n = 0;
  for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.' && n < sizeof digits) digits[n++] = c;
  int exp = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
  if (n > 15 || exp < -4 || exp >= 15) {
    out += NumberText(value);
    return;
  }
  out += negative ? '-' : ' ';
  if (exp >= 0) {
    const auto int_len = static_cast<size_t>(exp) + 1;
    if (n <= int_len) {
      out.append(digits, n);
      out.append(int_len - n, '0');
    } else {
      out.append(digits, int_len);
      out += '.';
      out.append(digits + int_len, n - int_len);
    }
  } else {
    out += '.';
    out.append(static_cast<size_t>(-exp - 1), '0');
    out.append(digits, n);
  }
}

void AppendCommaDelimitedLine(std::string& out, const ItemRecord& record) {
  // The fields go in as stored and the whole line is cleaned in one pass;
  // then the quotes around the fields, remembered here, are put back.
  const size_t start = out.size();
  size_t quotes[2 * std::size(kLineFields)];
  size_t q = 0;
  for (ItemField f : kLineFields) {
    if (q > 0) out += ',';
    quotes[q++] = out.size();
    out += '"';
    switch (KindOf(f)) {
      case FieldKind::Text: AppendTrimmed(out, Text(record, f)); break;
      case FieldKind::Integer:
      case FieldKind::Long: AppendNumberText(out, IntegerValue(record, f)); break;
      case FieldKind::Double: AppendNumberText(out, NumberValue(record, f)); break;
    }
    quotes[q++] = out.size();
    out += '"';
  }
  CleanBytes(reinterpret_cast<uint8_t*>(out.data() + start), out.size() - start);
  for (size_t at : quotes) out[at] = '"';
}

std::string CommaDelimitedLine(const ItemRecord& record) {
  std::string line;
  AppendCommaDelimitedLine(line, record);
  return line;
}

Result<ExportCount> ForEachExportRecord(Library& library, Progress& progress,
                                        const std::function<Status(const ItemRecord&)>& each) {
  Result<ExportCount> r;
  if (library.RefreshRecordCount() == ReadResult::Error) {
    r.status = library.ReadFailure();
    return r;
  }
  const int32_t count = library.record_count();
  ItemRecord record;
  LibraryScan scan(library);
  for (int32_t i = 1; i <= count; ++i) {
    progress.step(i, count);
    const ReadResult read = scan.Read(i, count, record);
    if (read == ReadResult::Error) {
      r.status = library.ReadFailure();
      return r;
    }
    if (read == ReadResult::EndOfFile) {
      // Another station shortened the file meanwhile.
      r.outcome.missing += count - i + 1;
      break;
    }
    // The count read at opening is cut to the slots present; record 1 still
    // names the larger number, and the report says how many were not there.
    if (i == 1 && record.RecordCount > count) r.outcome.missing = record.RecordCount - count;
    if (!std::isfinite(record.Value)) ++r.outcome.bad_values;
    if (Status s = each(record); !s) {
      r.status = s;
      return r;
    }
    ++r.outcome.exported;
  }
  return r;
}

Result<ExportCount> WriteCommaDelimitedFile(Library& library, const std::filesystem::path& file, Progress& progress,
                                            FileOps& ops) {
  Result<ExportCount> r;
  OutputFile out(file, ops);
  if (r.status = out.Open(); !r.status) return r;
  std::string line;
  {
    ProgressScope scope(progress, kExportCaption);
    r = ForEachExportRecord(library, progress, [&](const ItemRecord& record) {
      line.clear();
      AppendCommaDelimitedLine(line, record);
      line += "\r\n";
      return out.Write(line);
    });
  }
  if (!r.status) return r;
  r.status = out.Commit();
  return r;
}

std::string ExportReport(const std::string& done, const ExportCount& count) {
  std::string text = done;
  if (count.missing > 0)
    text += "  The library file holds only " + std::to_string(count.exported) + " of its " +
            std::to_string(static_cast<int64_t>(count.exported) + count.missing) + " records; " +
            std::to_string(count.exported) + " were exported.";
  if (count.bad_values > 0)
    text += "  " + std::to_string(count.bad_values) +
            (count.bad_values == 1 ? " record has a Value that is not a number; it was exported as 0."
                                   : " records have a Value that is not a number; they were exported as 0.");
  return text;
}

ExportResult TellExportResult(Prompts& prompts, const Result<ExportCount>& written, const std::string& done) {
  if (!written.status) {
    prompts.inform(written.status.message(), Icon::Stop);
    return ExportResult::Failed;
  }
  prompts.inform(ExportReport(done, written.outcome), Icon::Information);
  return ExportResult::Written;
}

ExportResult ExportCommaDelimitedCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                         Progress& progress, FileOps& ops) {
  if (prompts.message(kConfirmText, Icon::None, Buttons::YesNo, kConfirmTitle) != Answer::Yes)
    return ExportResult::Declined;
  Result<ExportCount> r = WriteCommaDelimitedFile(library, folder / kCommaFileName, progress, ops);
  return TellExportResult(prompts, r, kDoneText);
}

}  // namespace vantrel
