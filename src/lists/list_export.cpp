// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_export.h"

#include <filesystem>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"
#include "storage/safe_file.h"

namespace vantrel {
namespace {

// Builds the text of LIST.TXT in memory and then writes it out in one step. ExportListFile asks
// first, WriteListFileAndReport tells the result, and WriteListFileTo joins WriteContent, which
// makes the text, to ReplaceFileContents, which stores it. The single-line style reuses the lines
// already held by the list and reads no records; the other style reads the record of each entry
// and writes a block of its ticked fields. One field index runs through the options, the caption
// labels and kExportFields, so their order must stay the same.
constexpr const char* kCRLF = "\r\n";
constexpr const char* kConfirmText =
    "ZOR will create a file called LIST.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kSuccessText =
    "The file LIST.TXT has been created successfully.  The file is located in the current directory.";
constexpr const char* kNothingText = "Nothing to export...";
constexpr const char* kProgressCaption = "Creating LIST.TXT...";
// WriteNotes breaks lines at this length and MaxValueLength counts the breaks with it.
constexpr size_t kNotesLineLength = 80;

// The seventeen check box fields in field order: the record field of each and its
// caption (the title, artist and value captions come from the settings).
struct ExportField {
  // A null caption means that ExportFieldCaption takes it from the settings.
  ItemField field;
  const char* caption;
};

constexpr ExportField kExportFields[kExportFieldCount] = {
    {ItemField::Title, nullptr},
    {ItemField::Artist, nullptr},
    {ItemField::Catalog_Number, "Catalog Number"},
    {ItemField::Media_Type, "Media Type"},
    {ItemField::Rated, "Rated"},
    {ItemField::Personal_Rating, "Personal Rating"},
    {ItemField::On_Loan_To, "On Loan to"},
    {ItemField::Loaned_On, "Date Loaned"},
    {ItemField::Last_Loaned_To, "Last Borrowed by"},
    {ItemField::Qty_in_Set, "Quantity in Set"},
    {ItemField::Dated, "Dated"},
    {ItemField::Location, "Location"},
    {ItemField::Value, nullptr},
    {ItemField::Times_Borrowed, "Times Borrowed"},
    {ItemField::Date_Last_Borrowed, "Date Last Loaned"},
    {ItemField::Category, "Category"},
    {ItemField::Notes, "Notes"},
};
// WriteContent picks out the notes by index, so moving them in the table must fail to build.
static_assert(kExportFields[kExportNotesField].field == ItemField::Notes);

// The longest value text of a field: a text field's width (the notes with a CR
// per line of 80), the longest decimal text of a number.
size_t MaxValueLength(ItemField field) {
  switch (KindOf(field)) {
    case FieldKind::Text:
      return FieldWidth(field) + (field == ItemField::Notes ? FieldWidth(field) / kNotesLineLength : 0);
    case FieldKind::Integer: return 6;  // -32768
    case FieldKind::Long: return 11;    // -2147483648
    case FieldKind::Double: return 24;  // sign, 15 digits, point and exponent
  }
  return 0;
}

const std::string kUnderscores(80, '_');
const std::string kEquals(80, '=');

// The file's text, CR LF after every line.
class TextOut {
 public:
  void line(std::string_view s) {
    text.append(s);
    text.append(kCRLF);
  }
  // Open to the writers below, which append values piece by piece and end the line themselves.
  std::string text;
};

// Adds no line end; the caller does.
void AppendFieldValue(std::string& out, const ItemRecord& r, ItemField field) {
  switch (KindOf(field)) {
    case FieldKind::Text: out += Text(r, field); break;
    case FieldKind::Integer:
    case FieldKind::Long: out += NumberText(IntegerValue(r, field)); break;
    case FieldKind::Double: out += NumberText(NumberValue(r, field)); break;
  }
}

// «NOTES: », a bare CR, then the notes with a bare CR after every 80 characters
// of a line; a CR in the notes starts a new line of its own.
void WriteNotes(TextOut& out, const ItemRecord& r) {
  // The break goes in as soon as the 80th character is written, without waiting for an 81st: 200
  // characters with no CR of their own become lines of 80, 80 and 40, the last ended by CR LF.
  // Empty notes still write the heading and the CR LF.
  std::string& text = out.text;
  text += "NOTES: \r";
  size_t column = 0;
  for (char c : TrimRight(r.Notes.stored())) {
    text += c;
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (++column == kNotesLineLength) {
      text += '\r';
      column = 0;
    }
  }
  text += kCRLF;
}

void WritePageMarker(TextOut& out, int page) {
  out.line("Page " + NumberText(static_cast<int64_t>(page)));
  out.line(kEquals);
}

Status WriteContent(TextOut& out, const RecordList& list, Library& library, const Settings& settings,
                    const ListExportOptions& options, Progress& progress, Prompts& prompts) {
  const auto& entries = list.entries();
  const int64_t count = static_cast<int64_t>(entries.size());
  if (options.style == ListFileStyle::SingleLine) {
    // Room is guessed from the first line's length: 100 entries of 80 characters give 102 * 82 +
    // 256 = 8620 bytes. The test for an empty list keeps entries[0] from being read when there is
    // none.
    out.text.reserve(static_cast<size_t>(count + 2) * (entries.empty() ? 0 : entries[0].line.size() + 2) + 256);
    out.line(HeaderTitleLine(settings, list.current_header()));
    out.line(kUnderscores);
    for (int64_t n = 1; n <= count; ++n) {
      progress.step(n, count);
      out.line(entries[n - 1].line);
    }
    return Status::Ok();
  }

  int ticked = 0;
  // Fixed part of a block: the underscores with their CR LF, and a page marker, as with one record
  // a page every block may bring one. Of the last 16, "Page " and two CR LFs take 9, which leaves
  // 7 for the page number.
  size_t block_room = kUnderscores.size() + 2 + kEquals.size() + 16;
  std::array<std::string, kExportFieldCount> labels;
  for (int i = 0; i < kExportFieldCount; ++i) {
    if (!options.fields[i]) continue;
    ++ticked;
    // The notes get a label too, though WriteNotes writes its own heading; both are 8 characters
    // long, so the room adds up.
    labels[i] = AnsiUpper(ExportFieldCaption(settings, i)) + ":  ";
    block_room += labels[i].size() + MaxValueLength(kExportFields[i].field) + 2;
  }
  // Room for the longest blocks up front: untouched room costs no memory, and
  // the text is never moved while it grows.
  out.text.reserve(static_cast<size_t>(count) * block_room);
  if (ticked == 0) {
    prompts.inform(kNothingText, Icon::Exclamation);
    return Status::Ok();
  }
  // Zero would make the remainder below divide by zero.
  const int per_page = options.records_per_page < 1 ? 1 : options.records_per_page;
  int page = 1;
  if (options.page_breaks) WritePageMarker(out, page);
  ItemRecord record;
  LibraryScan scan(library);
  auto record_at = [&entries](int64_t p) { return entries[static_cast<size_t>(p)].record; };
  ScanRuns runs(record_at, count, 1, scan.slots_per_buffer());
  for (int64_t n = 1; n <= count; ++n) {
    progress.step(n, count);
    // n counts from 1 for the progress and the page breaks, while positions in the list count from
    // 0.
    const int32_t through = runs.At(n - 1);
    if (scan.Read(entries[n - 1].record, through, record) == ReadResult::Error) return library.ReadFailure();
    for (int i = 0; i < kExportFieldCount; ++i) {
      if (!options.fields[i]) continue;
      if (i == kExportNotesField) WriteNotes(out, record);
      else {
        out.text += labels[i];
        AppendFieldValue(out.text, record, kExportFields[i].field);
        out.text += kCRLF;
      }
    }
    out.line(kUnderscores);
    // With 10 a page, 25 records get new markers after the 10th and 20th; 20 records get one after
    // the 10th alone, so the file does not end in a page heading with nothing under it.
    if (options.page_breaks && n < count && n % per_page == 0) WritePageMarker(out, ++page);
  }
  return Status::Ok();
}

}  // namespace

// An index outside the table gives an empty caption. Of the fields without a fixed caption, the
// value is the one left for the default case, giving for example "Value $"; another such field
// would need a case of its own.
std::string ExportFieldCaption(const Settings& settings, int index) {
  if (index < 0 || index >= kExportFieldCount) return {};
  const ExportField& f = kExportFields[index];
  if (f.caption) return f.caption;
  switch (f.field) {
    case ItemField::Title: return std::string(settings.TitleCaption.stored());
    case ItemField::Artist: return std::string(settings.ArtistCaption.stored());
    default: return "Value " + std::string(settings.CurrencySymbol.stored());
  }
}

// The range is tested first, so the table is not read outside its bounds.
bool ExportFieldShown(const Settings& settings, int index) {
  return index >= 0 && index < kExportFieldCount && !HiddenBySettings(settings, kExportFields[index].field);
}

Status WriteListFile(const std::string& directory, const RecordList& list, Library& library, const Settings& settings,
                     const ListExportOptions& options, Progress& progress, Prompts& prompts, FileOps& ops) {
  return WriteListFileTo(std::filesystem::path(directory) / kListFileName, list, library, settings, options, progress,
                         prompts, ops);
}

Status WriteListFileTo(const std::filesystem::path& file, const RecordList& list, Library& library,
                       const Settings& settings, const ListExportOptions& options, Progress& progress, Prompts& prompts,
                       FileOps& ops) {
  TextOut out;
  {
    // The inner block ends the progress display once the text is built, before the file is
    // written.
    ProgressScope scope(progress, kProgressCaption);
    if (Status s = WriteContent(out, list, library, settings, options, progress, prompts); !s) return s;
  }
  // Reached once the text is complete, so a failed record read returns above and leaves an
  // existing file as it was.
  return ReplaceFileContents(file, out.text, ops);
}

bool ConfirmListExport(Prompts& prompts) { return prompts.confirm(kConfirmText); }

ExportOutcome WriteListFileAndReport(const std::string& directory, const RecordList& list, Library& library,
                                     const Settings& settings, const ListExportOptions& options, Progress& progress,
                                     Prompts& prompts) {
  Status s = WriteListFile(directory, list, library, settings, options, progress, prompts);
  if (!s) {
    prompts.inform(s.message(), Icon::Stop);
    return ExportOutcome::Failed;
  }
  prompts.inform(kSuccessText, Icon::Information);
  return ExportOutcome::Written;
}

ExportOutcome ExportListFile(const std::string& directory, const RecordList& list, Library& library,
                             const Settings& settings, const ListExportOptions& options, Progress& progress,
                             Prompts& prompts) {
  // Declining returns before any record is read or any file written.
  if (!ConfirmListExport(prompts)) return ExportOutcome::Declined;
  return WriteListFileAndReport(directory, list, library, settings, options, progress, prompts);
}

}  // namespace vantrel
