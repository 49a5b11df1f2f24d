#include "exchange/csv_export.h"

#include <cmath>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

constexpr const char* kConfirmText =
    "ZOR will create a file called ASCIICOM.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kDoneText = "The file ASCIICOM.TXT has been created in the current directory.";

// The twelve fields of a line, in the order other programs expect them.
constexpr ItemField kLineFields[] = {
    ItemField::Personal_Rating, ItemField::Title,  ItemField::Artist,   ItemField::Rated,
    ItemField::Media_Type,      ItemField::Catalog_Number, ItemField::Value, ItemField::Qty_in_Set,
    ItemField::Dated,           ItemField::Location, ItemField::Category, ItemField::Notes,
};

void AppendTextField(std::string& out, std::string_view stored) {
  // A NUL is a blank first, so NUL filling is trimmed like blanks; CR and LF
  // become blanks after the trim, as a line break inside the text is kept.
  size_t end = stored.size();
  while (end > 0 && (stored[end - 1] == ' ' || stored[end - 1] == '\0')) --end;
  for (size_t i = 0; i < end; ++i) {
    const char c = stored[i];
    switch (c) {
      case '\0':
      case '\r':
      case '\n': out += ' '; break;
      case '"': out += '\''; break;
      default: out += c;
    }
  }
}

}  // namespace

void AppendCommaDelimitedLine(std::string& out, const ItemRecord& record) {
  bool first = true;
  for (ItemField f : kLineFields) {
    out += first ? "\"" : ",\"";
    first = false;
    switch (KindOf(f)) {
      case FieldKind::Text: AppendTextField(out, Text(record, f)); break;
      case FieldKind::Integer:
      case FieldKind::Long: out += NumberText(IntegerValue(record, f)); break;
      case FieldKind::Double: out += NumberText(NumberValue(record, f)); break;
    }
    out += '"';
  }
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
  for (int32_t i = 1; i <= count; ++i) {
    progress.step(i, count);
    const ReadResult read = library.ReadRecord(i, record);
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

Result<ExportCount> WriteCommaDelimitedFile(Library& library, const std::filesystem::path& file,
                                            Progress& progress, FileOps& ops) {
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

std::string ExportReport(const std::string& done, const ExportCount& count, bool values_zeroed) {
  std::string text = done;
  if (count.missing > 0)
    text += "  The library file holds only " + std::to_string(count.exported) + " of its " +
            std::to_string(static_cast<int64_t>(count.exported) + count.missing) + " records; " +
            std::to_string(count.exported) + " were exported.";
  if (count.bad_values > 0 && values_zeroed)
    text += "  " + std::to_string(count.bad_values) +
            (count.bad_values == 1 ? " record has a Value that is not a number; it was exported as 0."
                                   : " records have a Value that is not a number; they were exported as 0.");
  return text;
}

ExportResult ExportCommaDelimitedCommand(Library& library, const std::filesystem::path& folder, Prompts& prompts,
                                         Progress& progress, FileOps& ops) {
  if (prompts.message(kConfirmText, Icon::None, Buttons::YesNo, kConfirmTitle) != Answer::Yes)
    return ExportResult::Declined;
  Result<ExportCount> r = WriteCommaDelimitedFile(library, folder / kCommaFileName, progress, ops);
  if (!r.status) {
    prompts.inform(r.status.message(), Icon::Stop);
    return ExportResult::Failed;
  }
  prompts.inform(ExportReport(kDoneText, r.outcome, false), Icon::Information);
  return ExportResult::Written;
}

}  // namespace vantrel
