#include "exchange/utf8_csv_export.h"

#include <charconv>
#include <cmath>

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
// number 0415, a title 8:46), quotes doubled.
void AppendText(std::string& out, std::string_view utf8) {
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A stored field as a reader shows it (CleanText), in UTF-8. Most fields are
// plain ASCII with no NUL: those go out as they stand, without the codec.
void AppendStoredText(std::string& out, std::string_view stored) {
  const std::string_view trimmed = TrimRight(stored);
  bool plain = true;
  for (char c : trimmed) plain = plain && c != '\0' && static_cast<unsigned char>(c) < 0x80;
  if (plain) AppendText(out, trimmed);
  else AppendText(out, AnsiToUtf8(CleanText(stored)));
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
