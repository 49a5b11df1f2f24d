// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/utf8_csv_export.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/ansi_text.h"
#include "exchange/access_export.h"
#include "storage/item_fields.h"
#include "storage/library_inspect.h"

namespace vantrel {
namespace {

constexpr const char* kConfirmText =
    "ZOR will create a file called ASCIICOM-UTF8.CSV in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kDoneText = "The file ASCIICOM-UTF8.CSV has been created in the current directory.";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A text field: always quoted, so a spreadsheet keeps it as text (a catalog
// number 0415, a title 8:46), quotes doubled. The text between two quotes
// goes in at once.
void AppendText(std::string& out, std::string_view utf8) {
  out += '"';
  while (const void* q = std::memchr(utf8.data(), '"', utf8.size())) {
    const size_t n = static_cast<size_t>(static_cast<const char*>(q) - utf8.data()) + 1;
    out.append(utf8.data(), n);
    out += '"';
    utf8.remove_prefix(n);
  }
  out.append(utf8);
  out += '"';
}

// What one pass over a field finds: a byte the codec must see (beyond ASCII,
// or a NUL), and a quote to double.
struct TextBytes {
  bool codec = false, quote = false;
};

TextBytes Inspect(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  size_t i = 0;
  TextBytes t;
#if defined(__SSE2__)
  // Signed compares: bytes beyond ASCII are negative.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1), quote = _mm_set1_epi8('"');
  __m128i codec = zero, quotes = zero;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    codec = _mm_or_si128(codec, _mm_cmplt_epi8(x, one));
    quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(x, quote));
  }
  t.codec = _mm_movemask_epi8(codec) != 0;
  t.quote = _mm_movemask_epi8(quotes) != 0;
#endif
  for (; i < n; ++i) {
    t.codec = t.codec || p[i] == '\0' || static_cast<unsigned char>(p[i]) >= 0x80;
    t.quote = t.quote || p[i] == '"';
  }
  return t;
}

// A stored field as a reader shows it (CleanText), in UTF-8. Most fields are
// plain ASCII with no NUL and no quote: those go out as they stand, without
// the codec, in one append.
void AppendStoredText(std::string& out, std::string_view stored) {
  const std::string_view trimmed = TrimRight(stored);
  const TextBytes t = Inspect(trimmed);
  if (t.codec) {
    AppendText(out, AnsiToUtf8(CleanText(stored)));
  } else if (t.quote) {
    AppendText(out, trimmed);
  } else {
    out += '"';
    out.append(trimmed);
    out += '"';
  }
}

// The shortest decimal that converts back to the same double: the number
// text's 15 digits would change values that need 16 or 17.
void AppendExact(std::string& out, double value) {
  char buf[32];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, std::isfinite(value) ? value : 0.0).ptr);
}

void AppendExact(std::string& out, int64_t value) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

std::string Utf8CsvHeaderLine() {
  std::string line;
  for (ItemField f : kAccessColumns) {
    if (!line.empty()) line += ',';
    line += FieldInfo(f).name;
  }
  return line;
}

void AppendUtf8CsvLine(std::string& out, const ItemRecord& record) {
  bool first = true;
  for (ItemField f : kAccessColumns) {
    if (!first) out += ',';
    first = false;
    switch (KindOf(f)) {
      case FieldKind::Text: AppendStoredText(out, Text(record, f)); break;
      case FieldKind::Integer:
      case FieldKind::Long: AppendExact(out, IntegerValue(record, f)); break;
      case FieldKind::Double: AppendExact(out, NumberValue(record, f)); break;
    }
  }
}

Result<ExportCount> WriteUtf8CsvFile(Library& library, const std::filesystem::path& file, Progress& progress,
                                     FileOps& ops) {
  Result<ExportCount> r;
  // Without the code page no letter beyond ASCII could be written right.
  if (Status codec = AnsiCodecStatus(); !codec) {
    r.status = Status::Error("Could not write the file " + file.string() + ": " + codec.message());
    return r;
  }
  OutputFile out(file, ops);
  if (r.status = out.Open(); !r.status) return r;
  std::string line(kByteOrderMark);
  line += Utf8CsvHeaderLine();
  line += "\r\n";
  if (r.status = out.Write(line); !r.status) return r;
  {
    ProgressScope scope(progress, kExportCaption);
    r = ForEachExportRecord(library, progress, [&](const ItemRecord& record) {
      line.clear();
      AppendUtf8CsvLine(line, record);
      line += "\r\n";
      return out.Write(line);
    });
  }
  if (!r.status) return r;
  r.status = out.Commit();
  return r;
}

ExportResult ExportUtf8CsvCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                  Progress& progress, FileOps& ops) {
  if (prompts.message(kConfirmText, Icon::None, Buttons::YesNo, kConfirmTitle) != Answer::Yes)
    return ExportResult::Declined;
  Result<ExportCount> r = WriteUtf8CsvFile(library, folder / kUtf8CsvFileName, progress, ops);
  return TellExportResult(prompts, r, kDoneText);
}

}  // namespace vantrel
