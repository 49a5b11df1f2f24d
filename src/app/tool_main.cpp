// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-tool: looks into a library file from the command line; only the
// maintenance commands (compress, sort, import) write to it.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/tool_search.h"
#include "common/ansi_text.h"
#include "exchange/access_export.h"
#include "exchange/csv_export.h"
#include "exchange/csv_header_match.h"
#include "exchange/csv_import.h"
#include "exchange/import_common.h"
#include "exchange/mdb/header_page.h"
#include "exchange/library_commands.h"
#include "exchange/program_import.h"
#include "exchange/utf8_csv_export.h"
#include "lists/library_sort.h"
#include "storage/block_file.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"
#include "storage/station_lock.h"

namespace {

using namespace vantrel;

// Runs one command per call: main picks a handler by the first argument, and the handler's return
// value becomes the exit code, with 0 for success and 2 for a misused command line. Handlers that
// only read open the library with a read-only opener. Compress, sort and the imports go through
// OpenForMaintenance, take a MaintenanceHold, do the work, release the hold and only then look at
// the result. ClearLock takes the station edit lock instead. A successful handler flushes standard
// output last, so that output which could not be written is reported as a failure.
constexpr const char* kUsage =
    "usage: vantrel-tool COMMAND LIBRARY\n"
    "\n"
    "Commands (the library file is only read, never written):\n"
    "  info LIBRARY   record count, format version, edit lock (and whether a station is in Edit\n"
    "                 mode now), file length, stale slots, cut short\n"
    "  dump LIBRARY   one JSON object per live record with its seventeen item fields;\n"
    "                 texts in UTF-8 with trailing blanks and NUL bytes removed\n"
    "  search LIBRARY --by FIELD --lock TYPE --on TEXT [--json|--csv]\n"
    "                 the records the main window's criteria find: FIELD is ALL (all fields),\n"
    "                 Title, Artist, Dated, Notes, Media_Type, On_Loan_To (items on loan;\n"
    "                 --on ANYONE finds every loan), Catalog_Number, Location, Times_Borrowed,\n"
    "                 Category, Value, Personal_Rating or Rated; TYPE as the Lock Type box\n"
    "                 shows it (\"TEXT (anywhere within)\", \"TEXT (must start with)\",\n"
    "                 \"Numeric values Greater Than\", ... Less Than, ... Equal to); letter\n"
    "                 case does not count. Prints record number, title and artist, or the\n"
    "                 record as dump does (--json) or as an ASCIICOM.TXT line (--csv)\n"
    "  list LIBRARY [--by FIELD --lock TYPE --on TEXT] [--sorted] --style single|multi [--out FILE]\n"
    "                 LIST.TXT (or FILE) as the list window's EXPORT writes it, of the records\n"
    "                 the criteria find (every record without them), in the order of their\n"
    "                 lines with --sorted; title field only in the multi-line style\n"
    "  list LIBRARY --on-loan-days N --style single|multi [--out FILE]\n"
    "                 the same of the items on loan since before N days ago, the oldest loan\n"
    "                 first, under the first header with the borrower and the loan date; loans\n"
    "                 whose date cannot be read come last and are counted\n"
    "  export csv|mdb LIBRARY [OUTPUT]\n"
    "                 the whole library as a comma-delimited text file (ASCIICOM.TXT)\n"
    "                 or an Access database (ZOR.MDB, table ZOR_Library); OUTPUT is that\n"
    "                 name in the working directory unless given\n"
    "  export csv --utf8 LIBRARY [OUTPUT]\n"
    "                 every field of every record as CSV for today's tools (ASCIICOM-UTF8.CSV):\n"
    "                 UTF-8 with a byte-order mark, a first line of field names, quotes\n"
    "                 only where needed, line breaks kept\n"
    "\n"
    "Maintenance (writes the library; refused while a station is in Edit mode on it, and sort and\n"
    "import also while any other station has it open; no station enters Edit mode meanwhile):\n"
    "  compress LIBRARY   cut the stale slots behind the last live record\n"
    "  clear-lock LIBRARY clear an edit lock left by a station that stopped (refused\n"
    "                     while a station is in Edit mode)\n"
    "  sort LIBRARY --by FIELD [--then FIELD] [--reverse]\n"
    "                     the records in the order of FIELD (Title, Artist, Category,\n"
    "                     Personal_Rating, Media_Type, Catalog_Number), equal ones in the\n"
    "                     order of the --then FIELD (Title, Artist, Media_Type)\n"
    "  import csv FILE LIBRARY --match \"1=TITLE,2=ARTIST(S),5=NOTES,...\" [--header|--header-line N]\n"
    "         [--encoding utf-8|utf-16le|utf-16be|windows-1252] [--ragged]\n"
    "                     replace the library's records with the lines of a comma-delimited\n"
    "                     file (.TXT or .CSV); each match routes a data field (1 = the first)\n"
    "                     to TITLE, ARTIST(S), MEDIA TYPE, QUANTITY IN SET, CATEGORY,\n"
    "                     CATALOG NUMBER, LOCATION, INDUSTRY RATING, PERSONAL RATING, DATED,\n"
    "                     VALUE or NOTES (NOTES may take several); --header leaves out a first\n"
    "                     line of field names; the encoding is found from the file unless\n"
    "                     given; lines whose field count differs from line 1's are refused\n"
    "                     unless --ragged (extra fields left out, missing ones empty);\n"
    "                     --header-line N: the field names stand on line N, the lines above\n"
    "                     are left out; PERSONAL RATING*2 doubles ratings of 0-5 stars,\n"
    "                     PERSONAL RATING/10 divides ratings of 0-100; --header --match auto\n"
    "                     matches the fields by the names of line 1 (or of the line found\n"
    "                     below a blank line), and by the values below them (Title, Author,\n"
    "                     ISBN, My Rating, Notes, ...), and prints the matches; the program's\n"
    "                     own ASCIICOM-UTF8.CSV comes back whole, the loan fields included\n"
    "  import music|video FILE LIBRARY\n"
    "                     replace the library's records with those of an older program's\n"
    "                     music file (SONGBASE.DAT or MYMUSIC.DAT) or video file\n"
    "                     (VCRBASE.DAT or MYVIDEOS.DAT); the library is replaced whole or\n"
    "                     not at all\n";

using tool::Fail;

// Whether a station holds the edit lock now; with the flag set and no holder,
// the flag was left behind.
std::string EditModeNow(Library& library) {
  switch (library.EditLockHeldElsewhere()) {
    case Library::LockResult::Busy: return "yes";
    case Library::LockResult::Ok: return "no";
    case Library::LockResult::Unsupported: return "unknown (the file system offers no locks)";
    case Library::LockResult::Error: break;
  }
  // Reached through the Error case: a lock test that failed is reported as unknown, neither yes
  // nor no.
  return "unknown";
}

// Collects the whole summary before printing, so an unreadable library gives an error and no
// partial listing. The summary's record count and the stored one are printed separately, which
// lets a reader see when they differ.
int Info(const std::string& path) {
  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  LibrarySummary summary;
  if (Status s = SummarizeLibrary(library, summary); !s) return Fail(s.message());
  std::cout << "records: " << summary.record_count << "\n"
            << "record count stored: " << summary.stored_record_count << "\n"
            << "format version: " << AnsiToUtf8(summary.format_version) << "\n"
            << "edit lock: " << (summary.edit_lock ? "true" : "false") << "\n"
            << "in edit mode now: " << EditModeNow(library) << "\n"
            << "file length: " << summary.file_length << "\n"
            << "stale slots: " << summary.stale_slots << "\n"
            << "last slot: "
            << (summary.last_slot_bytes_short ? "cut short (" + std::to_string(summary.last_slot_bytes_short) + " of " +
                                                    std::to_string(ItemRecord::kSize) + " bytes)"
                                              : std::string("complete"))
            << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// Walks the records from 1 up to and including the count, reusing one ItemRecord, and prints each
// as it is read. A read error therefore comes after the lines of the earlier records, which are
// already on standard output.
int Dump(const std::string& path) {
  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  ItemRecord record;
  for (int32_t n = 1; n <= library.record_count(); ++n) {
    ReadResult r = library.ReadRecord(n, record);
    if (r == ReadResult::Error)
      return Fail("cannot read record " + std::to_string(n) + " of " + path + ": " + library.last_error());
    // A count larger than the file holds: nothing more is there to show.
    if (r == ReadResult::EndOfFile) break;
    std::cout << tool::RecordJsonLine(record) << "\n";
  }
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// Opens `path` for a command that writes it: a library already (opening would
// create a missing file) and writable. Empty, or why not; `done` words the
// refusal ("sorted").
std::string OpenForMaintenance(Library& library, const std::string& path, const std::string& done) {
  // The error_code overloads do not throw, so a path that cannot be examined ends in a message
  // instead of an exception.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no such library file: " + path;
  if (std::filesystem::is_directory(path, ec)) return path + " is a folder, not a library file";
  // Exactly one record is long enough. Start-up of the program turns an empty file into a library,
  // but a maintenance command refuses it here before opening. If the size cannot be read,
  // file_size returns the largest possible value, which passes this test and leaves the report to
  // OpenLibraryFile.
  if (std::filesystem::file_size(path, ec) < ItemRecord::kSize)
    return path + " is not a library: it is shorter than one record";
  if (Status s = library.OpenLibraryFile(path); !s) return s.message();
  // Opening can succeed on a file that cannot be written, so this is asked separately, before a
  // command starts its work.
  if (!library.writable()) return "the library file " + path + " is read-only: nothing was " + done;
  return {};
}

// Why the hold on the library was refused, empty when it is held; `done` and
// `verb` word it ("sorted", "sort").
std::string HoldRefusal(const MaintenanceHold& hold, const std::string& path, const std::string& done,
                        const std::string& verb) {
  // The two words are set into fixed sentences: with "imported" and "import into" the text reads
  // "Nothing was imported; import into it when no station has it open in Edit mode." A new caller
  // has to pick words that fit both places.
  switch (hold.outcome()) {
    case MaintenanceHold::Outcome::Held: return {};
    case MaintenanceHold::Outcome::StationEditing:
      return "the library " + path + " is open in Edit mode on a station now.  Nothing was " + done + "; " + verb +
             " it when no station has it open in Edit mode.";
    case MaintenanceHold::Outcome::StationHasItOpen:
      return "another station has the library " + path + " open.  Nothing was " + done + "; " + verb +
             " it when no other station has it open.";
    case MaintenanceHold::Outcome::FlagSet:
      return "the library " + path + " is locked: a station is editing it (its edit lock is set).  Nothing was " +
             done + "; " + verb + " it when no station has it open in Edit mode (a lock left by a station that " +
             "stopped is cleared by 'vantrel-tool clear-lock').";
    case MaintenanceHold::Outcome::Failed: break;
  }
  // Callers take an empty text as permission to go on, so the status of a failed hold has to carry
  // a message.
  return hold.status().message();
}

// clear-lock LIBRARY: clears an edit lock flag that no station holds (one left
// by a station that stopped without closing the program).
int ClearLock(const std::string& path) {
  // No MaintenanceHold is used here, because a hold can be refused with FlagSet, and a set flag is
  // the very state this command exists to clear. The station edit lock takes its place.
  Library library;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Fail("no such library file: " + path);
  if (Status s = library.OpenLibraryFile(path); !s) return Fail(s.message());
  if (!library.writable()) return Fail("the library file " + path + " is read-only: nothing was changed");
  // Taking the edit lock is the test: it fails while a station is in Edit
  // mode, and once taken no station can enter Edit mode before the flag is
  // read and cleared.
  switch (library.TakeStationEditLock()) {
    case Library::LockResult::Ok: break;
    case Library::LockResult::Busy:
      return Fail("a station is in Edit mode on " + path + " now: its lock is not left behind and stays set");
    // Where the lock cannot be tested, a station may still be editing. Not knowing is treated like
    // a refusal, and the flag is left alone.
    case Library::LockResult::Unsupported:
    case Library::LockResult::Error:
      return Fail(library.edit_lock_failure().message() +
                  "  Whether a station is in Edit mode cannot be told: the lock stays set.");
  }
  // Record 1 carries the flag. It is read only now, with the station lock taken, so the value
  // cannot be one that a station is about to change by entering Edit mode.
  ItemRecord first;
  if (library.ReadRecord(1, first) != ReadResult::Ok) return Fail(path + " is not a library: it has no record 1");
  if (first.EditLock == kFalse) {
    std::cout << path << ": the edit lock is not set; nothing to clear\n";
  } else {
    // Clears the flag in the library file; the station lock taken above is a separate thing and is
    // still held.
    if (Status s = library.ReleaseEditLock(); !s) return Fail(s.message());
    std::cout << path << ": edit lock cleared\n";
  }
  // Given back only after the flag is cleared. In the other order a station could enter Edit mode
  // in between and have its own fresh flag wiped.
  library.ReleaseStationEditLock();
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// Cuts the file and reports the lengths before and after. A cut from 5000 to 4000 bytes prints
// "5000 -> 4000 bytes"; equal lengths print the same figures followed by "(nothing to compress)",
// which is a success too.
int Compress(const std::string& path) {
  Library library;
  if (std::string refused = OpenForMaintenance(library, path, "compressed"); !refused.empty()) return Fail(refused);
  // A station in View mode reads only live records; one entering Edit mode
  // could add a record behind them just before the cut.
  MaintenanceHold hold(library, HoldScope::Records);
  if (std::string refused = HoldRefusal(hold, path, "compressed", "compress"); !refused.empty()) return Fail(refused);
  SilentProgress progress;
  Result<CompressOutcome> r = CompressLibrary(library, progress);
  // Released before either result is examined, so the hold ends on the failure path as well. The
  // command's own error is reported ahead of a release error, since it says what happened to the
  // library.
  Status released = hold.Release();
  if (!r.status) return Fail(r.status.message());
  if (!released) return Fail(released.message());
  const int64_t cut = r.outcome.length_before - r.outcome.length_after;
  std::cout << path << ": " << r.outcome.records << (r.outcome.records == 1 ? " record, " : " records, ")
            << r.outcome.length_before << " -> " << r.outcome.length_after << " bytes"
            << (cut > 0 ? "" : " (nothing to compress)") << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// sort LIBRARY --by FIELD [--then FIELD] [--reverse]: through the same sort as
// the sort window, so the library is replaced whole or not at all.
int SortCommand(const std::vector<std::string>& args) {
  // Prints through Fail but returns 2, which keeps a wrong command line apart from a sort that was
  // refused or failed.
  auto misuse = [](const std::string& message) {
    Fail(message + " (try: vantrel-tool --help)");
    return 2;
  };
  std::string path;
  SortKeys keys;
  bool by_given = false;
  // Options and the library path may come in any order. For "LIB.ZOR --by Title --reverse", index
  // 1 is --by and the inner step takes Title at index 2, so the loop goes on at index 3 with
  // --reverse. An option given twice keeps its last value.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--reverse") {
      keys.reverse = true;
    } else if (a == "--by" || a == "--then") {
      if (i + 1 == args.size()) return misuse("'" + a + "' needs a field name");
      const std::string& name = args[++i];
      // The two options draw on different lists: Category, for example, can be the first key but
      // not the second. A name outside the option's list is refused, even if it is a field of the
      // library.
      std::optional<ItemField> field =
          a == "--by" ? SortFieldNamed(name, kSortPrimaryFields) : SortFieldNamed(name, kSortSecondaryFields);
      if (!field) return misuse("'sort " + a + "' cannot take the field '" + name + "'");
      if (a == "--by") {
        keys.primary = *field;
        by_given = true;
      } else {
        keys.secondary = *field;
      }
    } else if (path.empty() && a.rfind("--", 0) != 0) {
      path = a;
    } else {
      return misuse("'sort' does not take '" + a + "'");
    }
  }
  // keys.primary holds a field even when none was named, so by_given has to record whether the
  // user chose it. The secondary key is optional and needs no such flag.
  if (path.empty() || !by_given) return misuse("'sort' takes the library file and --by FIELD");

  Library library;
  if (std::string refused = OpenForMaintenance(library, path, "sorted"); !refused.empty()) return Fail(refused);
  // Held while the sort runs, so a station starting meanwhile starts in View
  // mode and writes nothing into the file being replaced.
  MaintenanceHold hold(library, HoldScope::WholeFile);
  if (std::string refused = HoldRefusal(hold, path, "sorted", "sort"); !refused.empty()) return Fail(refused);
  SilentProgress progress;
  Result<SortOutcome> r = SortLibrary(library, keys, progress);
  Status released = hold.Release();
  // Success is judged by the outcome, not by the status: any outcome other than Sorted ends the
  // command, with the status supplying the text.
  if (r.outcome != SortOutcome::Sorted) return Fail(r.status.message());
  if (!released) return Fail(released.message());
  // Puts the keys into words, such as "12 records sorted by Title then Artist, reverse"; the parts
  // for the second key and for reverse appear only when they were given.
  std::cout << path << ": " << library.record_count() << (library.record_count() == 1 ? " record" : " records")
            << " sorted by " << FieldInfo(keys.primary).name
            << (keys.secondary ? std::string(" then ") + FieldInfo(*keys.secondary).name : std::string())
            << (keys.reverse ? ", reverse" : "") << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// export csv [--utf8]|mdb LIBRARY [OUTPUT]: the files of the File menu's EXPORT to.
int ExportCommand(std::vector<std::string> args) {
  // --utf8 may stand anywhere after csv.
  const auto utf8_flag = std::find(args.begin(), args.end(), "--utf8");
  // Worked out before the erase below, which invalidates the iterator.
  const bool utf8 = utf8_flag != args.end();
  if (utf8) args.erase(utf8_flag);
  // With the flag taken out, the positions are fixed: "csv --utf8 LIB OUT" has become csv, LIB,
  // OUT. Two words mean the default output name, three name the output file.
  if (args.size() < 2 || args.size() > 3 || (args[0] != "csv" && args[0] != "mdb")) {
    Fail("'export' takes csv or mdb, the library file and optionally the output file (try: vantrel-tool --help)");
    return 2;
  }
  const bool csv = args[0] == "csv";
  if (utf8 && !csv) {
    Fail("'--utf8' goes with 'export csv' only (try: vantrel-tool --help)");
    return 2;
  }
  const std::string& path = args[1];
  const std::filesystem::path output = args.size() == 3 ? args[2]
                                                        : (utf8  ? kUtf8CsvFileName
                                                           : csv ? kCommaFileName
                                                                 : kAccessFileName);
  // An export changes nothing in the library, so it is opened read-only and no MaintenanceHold is
  // taken.
  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  // The minimum applies to the Access database alone; a library with a single record can still be
  // exported as either kind of CSV.
  if (!csv && library.record_count() < 2) return Fail("You need at least 2 records for this function");
  SilentProgress progress;
  // utf8 is tested first because csv is true for both text formats; testing csv first would send
  // --utf8 to the comma-delimited writer. The Access writer also receives the current time as an
  // OLE date.
  Result<ExportCount> r = utf8  ? WriteUtf8CsvFile(library, output, progress)
                          : csv ? WriteCommaDelimitedFile(library, output, progress)
                                : WriteAccessDatabase(library, output, progress, jet::OleDate(std::time(nullptr)));
  if (!r.status) return Fail(r.status.message());
  std::cout << ExportReport(output.string() + ": " + std::to_string(r.outcome.exported) +
                                (r.outcome.exported == 1 ? " record exported." : " records exported."),
                            r.outcome)
            << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// import music|video FILE LIBRARY: the same import as the File menu's items;
// nothing reaches the library unless the whole file went in.
int ImportProgramCommand(const std::vector<std::string>& args) {
  // ImportCommand passes its list on unchanged, so args[0] is still the word music or video,
  // followed by the source file and the library.
  if (args.size() != 3) {
    Fail("'import " + args[0] + "' takes the " + args[0] + " file and the library file (try: vantrel-tool --help)");
    return 2;
  }
  // ImportCommand lets only the two words through, so whatever is not music is video.
  const ProgramFile kind = args[0] == "music" ? ProgramFile::Music : ProgramFile::Video;
  const std::string& source = args[1];
  const std::string& path = args[2];
  // The source is checked before the library is opened, so a wrong file name is reported without
  // touching the library or taking a hold on it.
  if (std::string refused = CheckProgramFile(kind, source); !refused.empty()) {
    const ProgramFileLayout& layout = LayoutOf(kind);
    // The refusals are told apart by their text. The name refusal gets the two accepted names
    // added; any other text is explained as a missing or too short file, so a new kind of refusal
    // would need its own branch.
    if (refused == kProgramFileNotAChoiceText)
      return Fail(source + ": " + refused + "  The " + args[0] + " file's name ends in " + layout.names[0] + " or " +
                  layout.names[1] + "; nothing was imported");
    return Fail(source + ": " + refused + "  (It is missing, or shorter than 2 bytes.)  Nothing was imported");
  }
  Library library;
  if (std::string refused = OpenForMaintenance(library, path, "imported"); !refused.empty()) return Fail(refused);
  // The import holds the library to itself, and a kill before the commit
  // leaves the file byte for byte as it was.
  MaintenanceHold hold(library, HoldScope::WholeFile);
  if (std::string refused = HoldRefusal(hold, path, "imported", "import into"); !refused.empty()) return Fail(refused);
  SilentProgress progress;
  Result<ProgramImportCount> r = ImportProgramFile(kind, source, library, progress);
  Status released = hold.Release();
  // Because the import goes in whole or not at all, a failure can promise that the library is as
  // it was.
  if (!r.status) return Fail(r.status.message() + "  Nothing was imported; the library is as it was");
  if (!released) return Fail(released.message());
  std::cout << path << ": " << r.outcome.imported << (r.outcome.imported == 1 ? " record" : " records")
            << " imported from " << source << "\n";
  // A source file that was cut short does not make the import fail: the records are in, and the
  // note follows the count.
  if (std::string cut = ProgramFileCutShortText(kind, r.outcome); !cut.empty()) std::cout << cut << "\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// import csv FILE LIBRARY --match ...: the File menu's ASCII import with the
// matches given at once; the whole file is checked before anything is written.
int ImportCsvCommand(const std::vector<std::string>& args) {
  auto misuse = [](const std::string& message) {
    Fail(message + " (try: vantrel-tool --help)");
    return 2;
  };
  // Takes the bare words in order: the comma-delimited file first, the library second.
  std::vector<std::string> files;
  // Optional, so that a --match that was never given can be told from one with an empty value.
  std::optional<std::string> match_text;
  std::optional<CsvEncoding> encoding;
  bool header = false, ragged = false;
  std::optional<int64_t> names_line;
  // Starts at 1 because args[0] is still the word csv.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--header") {
      header = true;
    } else if (a == "--header-line") {
      if (i + 1 == args.size()) return misuse("'" + a + "' needs a value");
      const std::string& v = args[++i];
      int64_t n = 0;
      // Accepts one to nine digits. Each character is checked and added in the same step: "12"
      // gives 1, then 1 * 10 + 2 = 12. An empty value, "1x" and "0" are refused, the last because
      // lines count from 1.
      bool digits = !v.empty() && v.size() < 10;
      for (char c : v) digits = digits && c >= '0' && c <= '9', n = n * 10 + (c - '0');
      if (!digits || n < 1)
        return misuse("'--header-line' takes the number of the line of field names, not '" + v + "'");
      // Naming the line of field names implies that there is one, so --header need not be given as
      // well.
      names_line = n;
      header = true;
    } else if (a == "--ragged") {
      ragged = true;
    } else if (a == "--match" || a == "--encoding") {
      if (i + 1 == args.size()) return misuse("'" + a + "' needs a value");
      const std::string& v = args[++i];
      if (a == "--match") {
        match_text = v;
      } else if (EqualsNoCase(v, "utf-8") || EqualsNoCase(v, "utf8")) {
        encoding = CsvEncoding::Utf8;
      } else if (EqualsNoCase(v, "windows-1252") || EqualsNoCase(v, "cp1252")) {
        encoding = CsvEncoding::Windows1252;
      } else if (EqualsNoCase(v, "utf-16le")) {
        encoding = CsvEncoding::Utf16Le;
      } else if (EqualsNoCase(v, "utf-16be")) {
        encoding = CsvEncoding::Utf16Be;
      } else {
        return misuse("'--encoding' takes utf-8, utf-16le, utf-16be or windows-1252, not '" + v + "'");
      }
    } else if (a.rfind("--", 0) != 0 && files.size() < 2) {
      files.push_back(a);
    } else {
      return misuse("'import csv' does not take '" + a + "'");
    }
  }
  if (files.size() != 2 || !match_text)
    return misuse("'import csv' takes the comma-delimited file, the library file and --match");
  const bool auto_match = EqualsNoCase(*match_text, "auto");
  if (auto_match && !header) return misuse("'--match auto' takes the field names of line 1, so it needs --header");
  const std::string& source = files[0];
  const std::string& path = files[1];
  if (!HasExtensionNoCase(source, {".TXT", ".CSV"})) return Fail(source + ": " + kCsvNotCsvNameText);
  if (!ImportFileExists(source))
    return Fail(source + ": " + kImportFileMissingText + "  (It is missing, or shorter than 2 bytes.)");
  CsvFile file;
  if (Status s = file.Read(source); !s) return Fail(source + ": " + s.message());
  // A byte-order mark settles the encoding. An --encoding that agrees with it passes; only a
  // contradiction is refused.
  if (encoding && file.encoding_fixed() && *encoding != file.detected())
    return Fail(source + " starts with a Unicode byte-order mark, so it is read as the encoding the mark names; "
                         "nothing was imported");
  // No settings file is loaded by this command: matching and reports work with a
  // default-constructed Settings, whatever the user's preferences say.
  const Settings defaults;
  const CsvEncoding read_as = encoding.value_or(file.detected());
  // Field names below line 1 are looked for when the matches come from them.
  bool names_found = false;
  if (auto_match && !names_line) {
    names_line = ProposeCsvHeaderLineOf(source, read_as, defaults);
    // Remembered so that the line is announced only when it was found here; a user who gave the
    // number already knows it.
    names_found = names_line.has_value();
  }
  // Read in another layout the file splits into other records; from another
  // line, it starts with other names.
  const std::string no_names = source + ": line " + std::to_string(names_line.value_or(1)) +
                               " holds no field names (it is blank, past the end, or inside a record that starts "
                               "above it).  Nothing was imported";
  // The first read is good enough unless the layout or the starting line changes. An --encoding
  // with the same layout as the detected one needs no second read, since read_as carries it to the
  // later steps.
  if ((encoding && !SameLayout(*encoding, file.detected())) || names_line)
    if (Status s = file.Read(source, encoding, kCsvChunkSize, nullptr, names_line.value_or(1)); !s)
      return Fail(names_line && s.message() == kCsvNotTrueText ? no_names : source + ": " + s.message());
  // The read may begin on another line than the one asked for. Going on would take field names
  // from the wrong place, so the import stops.
  if (names_line && file.first_line() != *names_line) return Fail(no_names);
  // The program's own export is recognised by its field names, so without a header line the first
  // line counts as data and is not compared.
  const bool own = header && IsOwnCsvHeader(CsvFirstLineNames(file, read_as));
  Result<std::vector<CsvMatch>> matches;
  if (auto_match) {
    // The survey looks at the values below the names as well, starting from the line the read
    // settled on, so names and columns belong together.
    CsvSurvey survey;
    if (Status s = SurveyCsvFile(source, read_as, file.first_line(), survey); !s)
      return Fail(source + ": " + s.message());
    matches.outcome = ProposeCsvMatches(survey, defaults);
    if (matches.outcome.empty())
      return Fail(source + ": no field name of line " + std::to_string(file.first_line()) +
                  " is one an import knows in a column that holds values; give the matches as --match "
                  "\"1=TITLE,...\".  Nothing was imported");
  } else {
    // The matches are parsed as ANSI text. Text with no ANSI form cannot name an existing field,
    // so it counts as misuse.
    std::optional<std::string> ansi_matches = Utf8ToAnsi(*match_text);
    if (!ansi_matches) return misuse("'--match' names a field that does not exist");
    // The number of fields in the file goes in with the text, so that the matches are parsed
    // against the columns the file has; `own` tells the parser that the file is the program's own
    // export.
    matches = ParseCsvMatches(*ansi_matches, defaults, file.field_count(), own);
    if (!matches.status) return Fail(AnsiToUtf8(matches.status.message()) + "  Nothing was imported");
  }
  // The last check on the source. Up to this point the library has not been opened, so a mistake
  // in the options or in the comma-delimited file cannot affect it.
  if (file.ragged_records() > 0 && !ragged) return Fail(CsvRaggedRefusal(file));

  Library library;
  if (std::string refused = OpenForMaintenance(library, path, "imported"); !refused.empty()) return Fail(refused);
  MaintenanceHold hold(library, HoldScope::WholeFile);
  if (std::string refused = HoldRefusal(hold, path, "imported", "import into"); !refused.empty()) return Fail(refused);
  SilentProgress progress;
  // The notices start only once the library is held; a run refused earlier prints nothing on
  // standard output.
  if (names_found)
    std::cout << source << ": field names found on line " << file.first_line() << ": --header-line "
              << file.first_line() << "\n";
  if (auto_match) {
    // As --match takes them, so the same import can be run again by hand or changed.
    std::cout << source << ": matches from the field names of line " << file.first_line() << ": --match \""
              << AnsiToUtf8(CsvMatchesText(matches.outcome, defaults)) << "\"";
    // Names the columns whose values will be converted, since a rating scale is a guess from the
    // data that the user may want to check.
    for (const CsvMatch& m : matches.outcome)
      if (m.scale != CsvScale::None) std::cout << " (" << AnsiToUtf8(CsvScaleText(m.scale)) << ")";
    if (own) std::cout << " (the program's own export: every field, the loan fields included)";
    std::cout << "\n";
  }
  // The request takes over what was settled above: the proposed or parsed matches, the encoding to
  // read as and the ragged choice.
  CsvImportRequest q{library, source, matches.outcome, read_as, header, ragged, progress};
  // Has to be the line the checked read began on; with the default left in place, the import could
  // start from a different line than the one its matches were made for.
  q.first_line = file.first_line();
  q.own_file = own;
  Result<CsvImportCount> r = ImportCsvRecords(q);
  Status released = hold.Release();
  // Some failure texts already say that the library is as it was; the sentence is added only when
  // those words are absent, so it is not said twice.
  if (!r.status)
    return Fail(r.status.message() + (r.status.message().find("as it was") == std::string::npos
                                          ? "  Nothing was imported; the library is as it was"
                                          : ""));
  if (!released) return Fail(released.message());
  std::string report = CsvImportReport(r.outcome, defaults);
  // Relies on the report having a blank line after its first sentence. If that sentence is "IMPORT
  // Complete", the search stops at 15, and adding 4 for the two line ends begins the output at 19.
  report = report.substr(report.find("\r\n\r\n") + 4);  // the sentences after "IMPORT Complete"
  std::cout << path << ": " << AnsiToUtf8(report) << "  (from " << source << ")\n";
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// import KIND ...: KIND picks the file format.
int ImportCommand(const std::vector<std::string>& args) {
  // The kind stays at the front of the list for both handlers: one uses it to choose the format,
  // the other skips it. An empty list, or any other word, falls through to the usage message.
  if (!args.empty() && args[0] == "csv") return ImportCsvCommand(args);
  if (!args.empty() && (args[0] == "music" || args[0] == "video")) return ImportProgramCommand(args);
  Fail("'import' takes the kind of file (csv, music or video), the file and the library file (try: vantrel-tool "
       "--help)");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program name, so args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // A call without arguments is a mistake: the usage goes to standard error with code 2. Asked
    // for with --help, the same text goes to standard output with code 0.
    std::cerr << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  if (command == "-h" || command == "--help" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  // These five commands take options, so each gets the words after its own name and checks them
  // itself.
  if (command == "export") return ExportCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (command == "import") return ImportCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (command == "search") return tool::SearchCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (command == "list") return tool::ListCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (command == "sort") return SortCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  // The name is checked before the number of arguments, so a mistyped command is reported as
  // unknown and not as having the wrong arguments.
  if (command != "info" && command != "dump" && command != "compress" && command != "clear-lock") {
    Fail("unknown command '" + command + "' (try: vantrel-tool --help)");
    return 2;
  }
  // The list still includes the command itself, so two entries mean one argument.
  if (args.size() != 2) {
    Fail("'" + command + "' takes exactly one argument: the library file");
    return 2;
  }
  if (command == "compress") return Compress(args[1]);
  if (command == "clear-lock") return ClearLock(args[1]);
  // Only info and dump can arrive here; the tests above have dealt with all other words.
  return command == "info" ? Info(args[1]) : Dump(args[1]);
}
