// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IMPORT from ASCII (comma delimited): the lines of a comma-delimited text file
// become the records of the open library, each data field routed to the record
// field the user matched it with. The whole file is read and checked before
// anything is asked or written (a piece at a time, so a file of any size needs
// the same little memory), and the new records replace the library only when
// every one of them has been staged (exchange/import_common.h).
//
// Files of today import as well as the program's own export: a byte-order mark,
// UTF-8 or UTF-16 text (marked or not), LF or lone CR line ends, quoted fields holding commas,
// doubled quotes and line breaks, and a first line of field names.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "exchange/csv_reader.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/output_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr const char* kCsvDialogTitle = "import ASCII (comma delimited)";
inline constexpr const char* kCsvDialogFilter = "ASCII files|*.TXT;*.CSV;*.txt;*.csv";
inline constexpr const char* kCsvNotCsvNameText = "Chosen file is not a ASCII comma delimited file (.TXT or .CSV)";
inline constexpr const char* kCsvSelectBothText = "You need to select one item from each WHITE box.";
inline constexpr const char* kCsvNeedMatchesText = "Need Matches";
inline constexpr const char* kCsvCompleteText = "IMPORT Complete";
inline constexpr const char* kCsvHelpText =
    "If the DATA fields look like total garbage then the file probably isn't a true COMMA DELIMITED.  If some of "
    "the data fields are showing info that you can't pinpoint to a field name, then go back to your database "
    "changing record #1 to reflect understandable info.  In other words, make record #1's title say 'TITLE', "
    "artist say 'ARTIST' and so on, THEN RE-EXPORT to ASCII.  Or, if your other database can export an ASCII "
    "comma delimited file with 'headers', then choose to do so. That will automatically place the field names in "
    "record #1.";
inline constexpr const char* kCsvChangedText =
    "The file changed while it was imported.  Import aborted; the library is as it was.";

// The menu command's check of a file, and the first pass of every import: the
// whole file read and checked a piece at a time. Only what the window and the
// checks need is kept (line 1's fields, the count of records, the first record
// whose field count differs), so memory does not grow with the file.
class CsvFile {
 public:
  struct Ragged {
    int64_t line;  // physical line the record starts on (1-based)
    size_t count;  // fields it holds
  };
  // Called with each record as it is read, numbered from 0.
  using Visit = std::function<void(const CsvReader& record, int64_t index)>;

  // `encoding` unset: told by the file (see detected()).
  // `first_line`: the records that start before that line are passed over (a
  // file whose field names stand below some other text); the first record is
  // the one that starts there or after it.
  Status Read(const std::filesystem::path& path, std::optional<CsvEncoding> encoding = std::nullopt,
              size_t chunk = kCsvChunkSize, const Visit& visit = nullptr, int64_t first_line = 1);
  Status Scan(CsvSource& source, std::optional<CsvEncoding> encoding = std::nullopt, size_t chunk = kCsvChunkSize,
              const Visit& visit = nullptr, int64_t first_line = 1);
  // Line 1 alone, as the file reads in `encoding` (another choice in the window).
  Status ReadFirst(const std::filesystem::path& path, CsvEncoding encoding, int64_t first_line = 1);

  // How the file was read; unless it was named, what it looks like: its
  // byte-order mark, UTF-16 by its NUL bytes, UTF-8 when valid UTF-8 with
  // bytes above 127, else Windows-1252.
  CsvEncoding detected() const { return detected_; }
  // The file has a byte-order mark: the encoding is not a choice.
  bool encoding_fixed() const { return fixed_; }

  int64_t record_count() const { return records_; }
  // The physical line the first record starts on.
  int64_t first_line() const { return first_line_; }
  // Fields of the first record: the count every record should have.
  int32_t field_count() const { return static_cast<int32_t>(first_ends_.size()); }
  // Field k (0-based) of the first record as it stands in the file; empty past its last.
  std::string_view FirstField(size_t k) const;

  // Records whose field count differs from the first's, and the first of them.
  int64_t ragged_records() const { return ragged_; }
  const Ragged* first_ragged() const { return ragged_ ? &first_ragged_ : nullptr; }

 private:
  Status Take(CsvReader& reader, std::optional<CsvEncoding> encoding, const Visit& visit, bool first_only,
              int64_t first_line);

  std::string first_text_;
  std::vector<uint32_t> first_ends_;
  int64_t records_ = 0;
  int64_t first_line_ = 1;
  CsvEncoding detected_ = CsvEncoding::Windows1252;
  bool fixed_ = false;
  int64_t ragged_ = 0;
  Ragged first_ragged_{};
};

// A field's bytes as Windows-1252 text. UTF-8 characters the code page cannot
// hold (and malformed bytes) become "?", each counted in `unmappable`.
void AppendAnsiText(std::string& out, std::string_view bytes, CsvEncoding encoding, int32_t* unmappable = nullptr);
std::string AnsiText(std::string_view bytes, CsvEncoding encoding, int32_t* unmappable = nullptr);

// "The file holds 40,000 records; an import takes at most 32,000. ..."
std::string CsvTooManyText(int64_t records);

// "Inconsistency in ASCII file: line 500 holds 5 fields where line 1 holds 4."
// (with how many more lines differ), for a refusal or the question to go on.
std::string CsvRaggedText(const CsvFile& file);
std::string CsvRaggedRefusal(const CsvFile& file);
std::string CsvRaggedQuestion(const CsvFile& file);

// The record fields a data field can go to, in the order the window lists them.
// The five loan fields come last: only the program's own UTF-8 export fills
// them (its first line names all seventeen fields, see csv_header_match.h).
enum class CsvTarget {
  Title,
  Artist,
  MediaType,
  Quantity,
  Category,
  CatalogNumber,
  Location,
  IndustryRating,
  PersonalRating,
  Dated,
  Value,
  Notes,
  OnLoanTo,
  LoanedOn,
  LastLoanedTo,
  TimesBorrowed,
  DateLastBorrowed,
};
inline constexpr int kCsvTargetCount = 17;
// The fields any file may fill; the loan fields follow them.
inline constexpr int kCsvOrdinaryTargetCount = 12;
inline bool IsLoanTarget(CsvTarget t) { return static_cast<int>(t) >= kCsvOrdinaryTargetCount; }

struct CsvTargetItem {
  CsvTarget target;
  std::string caption;  // Windows-1252
};
// The ZORLIST items: the title and artist captions of the settings (trimmed, in
// capitals), then the fixed names "MEDIA TYPE" ... "NOTES"; with `loans` the
// five loan fields after them ("ON LOAN TO" ... "DATE LAST BORROWED"). Item i
// is target i.
std::vector<CsvTargetItem> CsvTargetItems(const Settings& settings, bool loans = false);
std::string CsvTargetCaption(const Settings& settings, CsvTarget target);
// The item captioned `caption` (any letter case), for the command line.
std::optional<CsvTarget> CsvTargetNamed(const Settings& settings, std::string_view caption, bool loans = false);

// How a rating column's numbers become the record's 1 to 10: reading apps rate
// 0 to 5 stars (halves too), review sites 0 to 100.
enum class CsvScale { None, Double, Tenth };
// "*2", "/10", or nothing; as --match takes it after PERSONAL RATING.
std::string_view CsvScaleSuffix(CsvScale scale);
// "ratings 0\x965 doubled" (Windows-1252), for the window and the report; empty for None.
std::string CsvScaleText(CsvScale scale);

// One match: a data field (1-based) and the record field it fills. The target
// travels with the match; its caption only labels it, so a caption that happens
// to end like another item's name routes nothing else.
struct CsvMatch {
  int32_t data_field;
  CsvTarget target;
  CsvScale scale = CsvScale::None;  // PERSONAL RATING only
  bool operator==(const CsvMatch&) const = default;
};
// A line of the field list: " 3 > Comedy".
std::string CsvFieldEntry(int32_t data_field, std::string_view field_text);
// A line of the match list: " 3 > CATEGORY".
std::string CsvMatchEntry(int32_t data_field, std::string_view caption);

// Parses "1=TITLE,2=ARTIST(S),5=NOTES,7=PERSONAL RATING*2" (captions in any
// letter case; "*2" or "/10" after PERSONAL RATING only); each data field and
// each item but NOTES at most once; the loan fields only with `loans`. The
// status says what is wrong.
Result<std::vector<CsvMatch>> ParseCsvMatches(std::string_view text, const Settings& settings, int32_t fields,
                                              bool loans = false);
// The matches as ParseCsvMatches reads them (Windows-1252).
std::string CsvMatchesText(std::span<const CsvMatch> matches, const Settings& settings);

struct CsvImportCount {
  int32_t imported = 0;
  // Numbers beyond what their field holds, stored as the nearest it holds: a
  // rating or quantity outside -32768..32767, or a value beyond the range of
  // a double (`limited_values` counts those among them).
  int32_t limited = 0;
  int32_t limited_values = 0;
  // Characters with no Windows-1252 form stored as "?" (only those the
  // fields keep: a text cut to its width loses the rest).
  int32_t unmappable = 0;
  // Texts longer than their field, cut to its width, by target.
  std::array<int32_t, kCsvTargetCount> cut{};
  // Numbers written with thousands separators ("2,666", "229,932.50"), read whole.
  int32_t grouped = 0;
  // Filled in by ImportCsvRecords for the report: how the rating was scaled,
  // and the data fields no match took (their names in quotes when line 1
  // holds them, else "field 3"), in Windows-1252.
  CsvScale rating_scale = CsvScale::None;
  std::vector<std::string> left_out;
};

// How a record is read beyond its matches.
struct CsvConvertOptions {
  CsvEncoding encoding = CsvEncoding::Windows1252;
  // The program's own export: texts are taken exactly as written (no
  // spreadsheet formula cells; blanks and line breaks inside quotes as they
  // stand, CsvReader::set_exact_quoted).
  bool own_file = false;
};

// The text of a spreadsheet's formula cell that only quotes a text: ="0123"
// (written so the sheet keeps the leading zero) gives 0123, ="say ""hi""" gives
// say "hi". Unset for any other field, which imports as it stands.
std::optional<std::string> CsvFormulaText(std::string_view field);

// Fills `out` (starting from `blank`) from the record the reader holds.
// Several fields matched to NOTES are joined with CR LF between them; an
// empty one adds nothing. An empty quantity keeps the blank record's; an empty
// rating is 0 (none).
void ConvertCsvRecord(const CsvReader& record, std::span<const CsvMatch> matches, CsvEncoding encoding,
                      const ItemRecord& blank, ItemRecord& out, CsvImportCount& count);
void ConvertCsvRecord(const CsvReader& record, std::span<const CsvMatch> matches, const CsvConvertOptions& options,
                      const ItemRecord& blank, ItemRecord& out, CsvImportCount& count);

// The number a field holds: its leading number, or the whole of it when it is
// written with thousands separators in their exact places ("1,234",
// "-1,234,567.89"; "1,5" or "12,34" are not such numbers). `grouped` tells which.
double CsvFieldNumber(std::string_view field, bool* beyond = nullptr, bool* grouped = nullptr);

struct CsvImportRequest {
  Library& library;
  std::filesystem::path source;
  std::span<const CsvMatch> matches;
  CsvEncoding encoding = CsvEncoding::Windows1252;
  // The first line holds field names and is left out.
  bool header = false;
  // Records whose field count differs from line 1's are imported (extra
  // fields left out, missing ones empty) rather than refused.
  bool accept_ragged = false;
  Progress& progress;
  // Asked before anything is written when some characters will be stored as
  // "?": true to go on. Unset: go on.
  std::function<bool(int32_t unmappable)> accept_unmappable = nullptr;
  FileOps& ops = SystemFileOps();
  size_t chunk_size = kCsvChunkSize;
  // Opens `source` for one pass from its start. Unset: the file itself.
  std::function<Result<std::unique_ptr<CsvSource>>(const std::filesystem::path&)> open = nullptr;
  // The records that start before this line are passed over (with `header`,
  // this is the line of the field names).
  int64_t first_line = 1;
  // The program's own export (CsvConvertOptions::own_file).
  bool own_file = false;
};

// Reads the file twice: the first pass checks every record and counts them
// (and the "?" characters), the second stages them, and they are committed as
// the new library (record 1 current). Refused with a message, and the library
// as it was, when the file is not comma-delimited text, holds more records
// than a library takes, another station has the library open, a record is
// ragged and was not accepted, the user declined the "?" characters, the
// import was cancelled, the file changed between the passes, or a write failed.
Result<CsvImportCount> ImportCsvRecords(const CsvImportRequest& request);

// The question before characters of the matched fields are stored as "?".
std::string CsvUnmappableQuestion(int32_t unmappable);

// "IMPORT Complete", how many records were imported, how the rating was
// scaled, how many values were limited, read with thousands separators, cut
// (per field, named by its caption in `settings`) or given "?", and which data
// fields were not imported.
std::string CsvImportReport(const CsvImportCount& count, const Settings& settings = Settings());

enum class CsvOpenOutcome { Refused, Declined, Ready };

// The menu command's checks of a chosen file, in order: the name's extension,
// the file's presence, that it is comma-delimited text, the line whose field
// count differs (the user may go on), and the overwrite warning. Ready: `file`
// is read and the match window may open. Refusals are told through `prompts`.
CsvOpenOutcome OpenCsvForImport(const std::filesystem::path& path, const Library& library, Prompts& prompts,
                                CsvFile& file);

}  // namespace vantrel
