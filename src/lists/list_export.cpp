#include "lists/list_export.h"

#include <filesystem>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/safe_file.h"

namespace vantrel {
namespace {

constexpr const char* kCRLF = "\r\n";
constexpr const char* kConfirmText =
    "ZOR will create a file called LIST.TXT in the current directory.  Are you READY TO PROCEED?";
constexpr const char* kSuccessText =
    "The file LIST.TXT has been created successfully.  The file is located in the current directory.";
constexpr const char* kNothingText = "Nothing to export...";
constexpr const char* kProgressCaption = "Creating LIST.TXT...";
constexpr size_t kNotesLineLength = 80;

// The longest value text of each field (notes with their inserted CRs).
constexpr size_t kMaxValueLength[kExportFieldCount] = {50, 100, 15, 20, 5, 6, 30, 10,
                                                       30, 6,  10, 20, 24, 11, 10, 30, 1016};

const std::string kUnderscores(80, '_');
const std::string kEquals(80, '=');

// The file's text, CR LF after every line.
class TextOut {
 public:
  void line(std::string_view s) {
    text.append(s);
    text.append(kCRLF);
  }
  std::string text;
};

void AppendFieldValue(std::string& out, const ItemRecord& r, int index) {
  switch (index) {
    case 0: out += r.Title.stored(); break;
    case 1: out += r.Artist.stored(); break;
    case 2: out += r.Catalog_Number.stored(); break;
    case 3: out += r.Media_Type.stored(); break;
    case 4: out += r.Rated.stored(); break;
    case 5: out += NumberText(static_cast<int64_t>(r.Personal_Rating)); break;
    case 6: out += r.On_Loan_To.stored(); break;
    case 7: out += r.Loaned_On.stored(); break;
    case 8: out += r.Last_Loaned_To.stored(); break;
    case 9: out += NumberText(static_cast<int64_t>(r.Qty_in_Set)); break;
    case 10: out += r.Dated.stored(); break;
    case 11: out += r.Location.stored(); break;
    case 12: out += NumberText(r.Value); break;
    case 13: out += NumberText(static_cast<int64_t>(r.Times_Borrowed)); break;
    case 14: out += r.Date_Last_Borrowed.stored(); break;
    case 15: out += r.Category.stored(); break;
    default: break;
  }
}

// «NOTES: », a bare CR, then the notes with a bare CR after every 80 characters
// of a line; a CR in the notes starts a new line of its own.
void WriteNotes(TextOut& out, const ItemRecord& r) {
  std::string& text = out.text;
  text += "NOTES: \r";
  size_t column = 0;
  std::string_view notes = r.Notes.stored();
  // Trailing blanks skipped a word at a time: the field is 1000 characters wide.
  size_t end = notes.size();
  while (end >= 8 && notes.substr(end - 8, 8) == "        ") end -= 8;
  while (end > 0 && notes[end - 1] == ' ') --end;
  for (char c : notes.substr(0, end)) {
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
  size_t block_room = kUnderscores.size() + 2 + kEquals.size() + 16;
  std::array<std::string, kExportFieldCount> labels;
  for (int i = 0; i < kExportFieldCount; ++i) {
    if (!options.fields[i]) continue;
    ++ticked;
    labels[i] = AnsiUpper(ExportFieldCaption(settings, i)) + ":  ";
    block_room += labels[i].size() + kMaxValueLength[i] + 2;
  }
  // Room for the longest blocks up front: untouched room costs no memory, and
  // the text is never moved while it grows.
  out.text.reserve(static_cast<size_t>(count) * block_room);
  if (ticked == 0) {
    prompts.inform(kNothingText, Icon::Exclamation);
    return Status::Ok();
  }
  const int per_page = options.records_per_page < 1 ? 1 : options.records_per_page;
  int page = 1;
  if (options.page_breaks) WritePageMarker(out, page);
  ItemRecord record;
  for (int64_t n = 1; n <= count; ++n) {
    progress.step(n, count);
    if (library.ReadRecord(entries[n - 1].record, record) == ReadResult::Error)
      return library.ReadFailure();
    for (int i = 0; i < kExportFieldCount; ++i) {
      if (!options.fields[i]) continue;
      if (i == kExportNotesField) WriteNotes(out, record);
      else {
        out.text += labels[i];
        AppendFieldValue(out.text, record, i);
        out.text += kCRLF;
      }
    }
    out.line(kUnderscores);
    if (options.page_breaks && n < count && n % per_page == 0) WritePageMarker(out, ++page);
  }
  return Status::Ok();
}

}  // namespace

std::string ExportFieldCaption(const Settings& settings, int index) {
  switch (index) {
    case 0: return std::string(settings.TitleCaption.stored());
    case 1: return std::string(settings.ArtistCaption.stored());
    case 2: return "Catalog Number";
    case 3: return "Media Type";
    case 4: return "Rated";
    case 5: return "Personal Rating";
    case 6: return "On Loan to";
    case 7: return "Date Loaned";
    case 8: return "Last Borrowed by";
    case 9: return "Quantity in Set";
    case 10: return "Dated";
    case 11: return "Location";
    case 12: return "Value " + std::string(settings.CurrencySymbol.stored());
    case 13: return "Times Borrowed";
    case 14: return "Date Last Loaned";
    case 15: return "Category";
    case 16: return "Notes";
    default: return {};
  }
}

bool ExportFieldShown(const Settings& settings, int index) {
  if (index == 4) return !settings.HideRatedField;
  if (index == 5) return !settings.HidePersonalRatingField;
  return index >= 0 && index < kExportFieldCount;
}

Status WriteListFile(const std::string& directory, const RecordList& list, Library& library,
                     const Settings& settings, const ListExportOptions& options, Progress& progress,
                     Prompts& prompts, FileOps& ops) {
  TextOut out;
  {
    ProgressScope scope(progress, kProgressCaption);
    if (Status s = WriteContent(out, list, library, settings, options, progress, prompts); !s) return s;
  }
  return ReplaceFileContents(std::filesystem::path(directory) / kListFileName, out.text, ops);
}

bool ConfirmListExport(Prompts& prompts) { return prompts.confirm(kConfirmText); }

ExportOutcome WriteListFileAndReport(const std::string& directory, const RecordList& list, Library& library,
                                     const Settings& settings, const ListExportOptions& options,
                                     Progress& progress, Prompts& prompts) {
  Status s = WriteListFile(directory, list, library, settings, options, progress, prompts);
  if (!s) {
    prompts.inform(s.message(), Icon::Stop);
    return ExportOutcome::Failed;
  }
  prompts.inform(kSuccessText, Icon::Information);
  return ExportOutcome::Written;
}

ExportOutcome ExportListFile(const std::string& directory, const RecordList& list, Library& library,
                             const Settings& settings, const ListExportOptions& options,
                             Progress& progress, Prompts& prompts) {
  if (!ConfirmListExport(prompts)) return ExportOutcome::Declined;
  return WriteListFileAndReport(directory, list, library, settings, options, progress, prompts);
}

}  // namespace vantrel
