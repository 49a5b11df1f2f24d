#include "lists/list_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/ansi_text.h"
#include "common/number_text.h"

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

const std::string kUnderscores(80, '_');
const std::string kEquals(80, '=');

// Collects the text and hands it to the file in large pieces; the first failure
// sticks and stops further writing.
class FileWriter {
 public:
  explicit FileWriter(BlockFile& file) : file_(file) { buf_.reserve(kChunk + 4096); }
  void put(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= kChunk) flush();
  }
  void line(std::string_view s) {
    put(s);
    put(kCRLF);
  }
  bool flush() {
    if (failed_) return false;
    if (!buf_.empty() && !WriteFully(file_, buf_.data(), buf_.size(), offset_)) {
      failed_ = true;
      error_ = errno;
      return false;
    }
    offset_ += static_cast<int64_t>(buf_.size());
    buf_.clear();
    return true;
  }
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  static constexpr size_t kChunk = 1 << 16;
  BlockFile& file_;
  std::string buf_;
  int64_t offset_ = 0;
  bool failed_ = false;
  int error_ = 0;
};

std::string FieldValue(const ItemRecord& r, int index) {
  switch (index) {
    case 0: return std::string(r.Title.stored());
    case 1: return std::string(r.Artist.stored());
    case 2: return std::string(r.Catalog_Number.stored());
    case 3: return std::string(r.Media_Type.stored());
    case 4: return std::string(r.Rated.stored());
    case 5: return NumberText(static_cast<int64_t>(r.Personal_Rating));
    case 6: return std::string(r.On_Loan_To.stored());
    case 7: return std::string(r.Loaned_On.stored());
    case 8: return std::string(r.Last_Loaned_To.stored());
    case 9: return NumberText(static_cast<int64_t>(r.Qty_in_Set));
    case 10: return std::string(r.Dated.stored());
    case 11: return std::string(r.Location.stored());
    case 12: return NumberText(r.Value);
    case 13: return NumberText(static_cast<int64_t>(r.Times_Borrowed));
    case 14: return std::string(r.Date_Last_Borrowed.stored());
    case 15: return std::string(r.Category.stored());
    default: return {};
  }
}

// «NOTES: », a bare CR, then the notes with a bare CR after every 80 characters
// of a line; a CR in the notes starts a new line of its own.
void WriteNotes(FileWriter& out, const ItemRecord& r) {
  std::string text = "NOTES: \r";
  size_t column = 0;
  for (char c : r.Notes.trimmed_right()) {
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
  out.line(text);
}

void WritePageMarker(FileWriter& out, int page) {
  out.line("Page " + NumberText(static_cast<int64_t>(page)));
  out.line(kEquals);
}

Status WriteError(const std::string& path, int error) {
  return Status::Error("Could not write " + path + ": " + std::strerror(error));
}

Status WriteContent(FileWriter& out, const RecordList& list, Library& library, const Settings& settings,
                    const ListExportOptions& options, Progress& progress, Prompts& prompts) {
  const auto& entries = list.entries();
  const int64_t count = static_cast<int64_t>(entries.size());
  if (options.style == ListFileStyle::SingleLine) {
    out.line(HeaderTitleLine(settings, list.current_header()));
    out.line(kUnderscores);
    for (int64_t n = 1; n <= count && !out.failed(); ++n) {
      progress.step(n, count);
      out.line(entries[n - 1].line);
    }
    return Status::Ok();
  }

  int ticked = 0;
  std::array<std::string, kExportFieldCount> labels;
  for (int i = 0; i < kExportFieldCount; ++i) {
    if (!options.fields[i]) continue;
    ++ticked;
    labels[i] = AnsiUpper(ExportFieldCaption(settings, i)) + ":  ";
  }
  if (ticked == 0) {
    prompts.inform(kNothingText, Icon::Exclamation);
    return Status::Ok();
  }
  const int per_page = options.records_per_page < 1 ? 1 : options.records_per_page;
  int page = 1;
  if (options.page_breaks) WritePageMarker(out, page);
  ItemRecord record;
  for (int64_t n = 1; n <= count && !out.failed(); ++n) {
    progress.step(n, count);
    if (library.ReadRecord(entries[n - 1].record, record) == ReadResult::Error)
      return Status::Error("Cannot read the library file " + library.LibraryPath() + ": " +
                           library.last_error());
    for (int i = 0; i < kExportFieldCount; ++i) {
      if (!options.fields[i]) continue;
      if (i == kExportNotesField) WriteNotes(out, record);
      else out.line(labels[i] + FieldValue(record, i));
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
                     Prompts& prompts, const FileOpener& opener) {
  namespace fs = std::filesystem;
  const std::string target = (fs::path(directory) / kListFileName).string();
  std::string temp = (fs::path(directory) / "LIST.TXT.XXXXXX").string();
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteError(target, errno);
  // mkstemp makes the file private; LIST.TXT gets the usual permissions.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);

  Status status;
  {
    std::string error;
    std::unique_ptr<BlockFile> file = opener(temp, true, &error);
    if (!file) {
      ::unlink(temp.c_str());
      return Status::Error("Could not write " + target + ": " + error);
    }
    ProgressScope scope(progress, kProgressCaption);
    FileWriter out(*file);
    status = WriteContent(out, list, library, settings, options, progress, prompts);
    if (status && (!out.flush() || out.failed())) status = WriteError(target, out.error());
    if (status && !file->sync()) status = WriteError(target, errno);
  }
  if (status && std::rename(temp.c_str(), target.c_str()) != 0) status = WriteError(target, errno);
  if (!status) ::unlink(temp.c_str());
  return status;
}

ExportOutcome ExportListFile(const std::string& directory, const RecordList& list, Library& library,
                             const Settings& settings, const ListExportOptions& options,
                             Progress& progress, Prompts& prompts, const FileOpener& opener) {
  if (!prompts.confirm(kConfirmText)) return ExportOutcome::Declined;
  Status s = WriteListFile(directory, list, library, settings, options, progress, prompts, opener);
  if (!s) {
    prompts.inform(s.message(), Icon::Stop);
    return ExportOutcome::Failed;
  }
  prompts.inform(kSuccessText, Icon::Information);
  return ExportOutcome::Written;
}

}  // namespace vantrel
