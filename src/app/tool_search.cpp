// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_search.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/ansi_text.h"
#include "common/progress.h"
#include "common/prompts.h"
#include "exchange/csv_export.h"
#include "lists/list_export.h"
#include "lists/loans_by_age.h"
#include "lists/record_list.h"
#include "search/search_criteria.h"
#include "storage/item_fields.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"
#include "storage/library_scan.h"

namespace vantrel::tool {
namespace {

// The Search By entries 2..14 by the field each compares, named as `sort --by`
// names fields; ALL is ALL FIELDS.
constexpr std::pair<SearchBy, ItemField> kSearchByFieldNames[] = {
    {SearchBy::Title, ItemField::Title},
    {SearchBy::Artist, ItemField::Artist},
    {SearchBy::Dated, ItemField::Dated},
    {SearchBy::Notes, ItemField::Notes},
    {SearchBy::MediaType, ItemField::Media_Type},
    {SearchBy::ItemsOnLoan, ItemField::On_Loan_To},
    {SearchBy::CatalogNumber, ItemField::Catalog_Number},
    {SearchBy::Location, ItemField::Location},
    {SearchBy::TimesBorrowed, ItemField::Times_Borrowed},
    {SearchBy::Category, ItemField::Category},
    {SearchBy::Value, ItemField::Value},
    {SearchBy::PersonalRating, ItemField::Personal_Rating},
    {SearchBy::Rated, ItemField::Rated},
};

// Exit status 2 marks a wrong command line, while Fail's 1 marks a command that could not be
// carried out; Fail's own return value is dropped here.
int Misuse(const std::string& message) {
  Fail(message + " (try: vantrel-tool --help)");
  return 2;
}

// ALL is tested by itself because the table has no row for it. A name that matches nothing gives
// nullopt, which ParsePickArgs turns into a message listing SearchByNames.
std::optional<SearchBy> SearchByNamed(const std::string& name) {
  if (AnsiCompareNoCase(name, "ALL") == 0) return SearchBy::AllFields;
  for (const auto& [s, field] : kSearchByFieldNames)
    if (AnsiCompareNoCase(FieldInfo(field).name, name) == 0) return s;
  return std::nullopt;
}

std::string SearchByNames() {
  std::string names = "ALL";
  for (const auto& entry : kSearchByFieldNames) names += std::string(", ") + FieldInfo(entry.second).name;
  return names;
}

// The position found in LockTypeEntries is handed to LockTypeAt, so the two must keep the same
// order.
std::optional<LockType> LockTypeNamed(const std::string& name) {
  const std::vector<std::string> entries = LockTypeEntries();
  for (size_t t = 0; t < entries.size(); ++t)
    if (AnsiCompareNoCase(entries[t], name) == 0) return LockTypeAt(static_cast<int>(t));
  return std::nullopt;
}

}  // namespace

int Fail(const std::string& message) {
  std::cerr << "vantrel-tool: " << message << "\n";
  return 1;
}

std::string RecordJsonLine(const ItemRecord& record) {
  // ordered_json keeps the fields in the order ItemFieldValues gives them; the plain json type
  // would sort them by name.
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  for (const ItemFieldValue& f : ItemFieldValues(record)) {
    switch (f.kind) {
      case ItemFieldValue::Kind::Text: line[f.name] = AnsiToUtf8(f.text); break;
      case ItemFieldValue::Kind::Integer: line[f.name] = f.integer; break;
      case ItemFieldValue::Kind::Double:
        line[f.name] = f.number;  // not finite: written as null
        break;
    }
  }
  // An indent of -1 keeps the object on one line, which the one-record-per-line output of search
  // relies on. With `replace`, bytes that are not valid UTF-8 become U+FFFD where the default
  // handler would throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// What search and list are given: the library, the criteria and each
// command's own options.
struct PickArgs {
  std::string path;
  std::optional<SearchBy> by;
  std::optional<LockType> lock;
  // Already converted to Windows-1252. An empty text after --on still counts as given, which is
  // why this is optional and not a plain string.
  std::optional<std::string> on;
  // Kept in the order given, repeats included: search counts them, and list lets a later one
  // override an earlier one.
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a flag)
};

// Reads `args`; `flags` and `valued` are the options the command takes besides
// the criteria. Empty, or the fault in one line.
std::string ParsePickArgs(const std::vector<std::string>& args, const std::string& command,
                          const std::vector<std::string>& flags, const std::vector<std::string>& valued,
                          PickArgs& out) {
  auto among = [](const std::vector<std::string>& names, const std::string& a) {
    return std::find(names.begin(), names.end(), a) != names.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (among(flags, a)) {
      out.options.emplace_back(a, "");
    } else if (a == "--by" || a == "--lock" || a == "--on" || among(valued, a)) {
      if (i + 1 == args.size()) return "'" + a + "' needs a value";
      // The next argument is taken as the value whatever it looks like, so `--on --json` searches
      // for the text "--json" and does not choose JSON.
      const std::string& v = args[++i];
      if (a == "--by") {
        // The assignment sits inside the test: a repeated --by replaces the earlier one, and an
        // unknown name ends the parsing.
        if (!(out.by = SearchByNamed(v))) return "'--by' takes one of " + SearchByNames() + ", not '" + v + "'";
      } else if (a == "--lock") {
        if (!(out.lock = LockTypeNamed(v)))
          return "'--lock' takes a lock type as the Lock Type box shows it (e.g. \"TEXT (anywhere within)\"), "
                 "not '" +
                 v + "'";
      } else if (a == "--on") {
        std::optional<std::string> ansi = Utf8ToAnsi(v);
        if (!ansi) return "'--on' holds a character a library cannot hold";
        out.on = std::move(*ansi);
      } else {
        out.options.emplace_back(a, v);
      }
    } else if (out.path.empty() && a.rfind("--", 0) != 0) {
      // The first argument that is no known option and does not start with "--" is the library; a
      // second one ends in the refusal below, as an unknown option does.
      out.path = a;
    } else {
      return "'" + command + "' does not take '" + a + "'";
    }
  }
  if (out.path.empty()) return "'" + command + "' takes the library file";
  return {};
}

// Prints the reading fault of record `n`; false when it is one.
bool ReadFault(Library& library, const std::string& path, int32_t n, ReadResult r) {
  // Returns true once the fault is on stderr, so the caller only has to leave with status 1.
  // EndOfFile is not a fault here and is left to the caller.
  if (r != ReadResult::Error) return false;
  Fail("cannot read record " + std::to_string(n) + " of " + path + ": " + library.last_error());
  return true;
}

// What the list builder and writer would show in a message box goes to stderr.
class ToolPrompts : public Prompts {
 public:
  // Every question gets Yes, whatever buttons it offers, so a command run from a script does not
  // wait for an answer.
  Answer message(const std::string& text, Icon, Buttons, const std::string&) override {
    std::cerr << "vantrel-tool: " << text << "\n";
    return Answer::Yes;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string file_dialog(const FileDialogRequest&) override { return {}; }
};

}  // namespace

// Checks the whole command line before opening the library, then tests the records in file order
// and prints each match at once. Finding nothing is still success (0); 2 is misuse, and 1 a
// failure to open, read or write.
int SearchCommand(const std::vector<std::string>& args) {
  PickArgs p;
  if (std::string fault = ParsePickArgs(args, "search", {"--json", "--csv"}, {}, p); !fault.empty())
    return Misuse(fault);
  if (!p.by || !p.lock || !p.on)
    return Misuse("'search' takes the library file, --by FIELD, --lock TYPE and --on TEXT");
  // Counts options, not kinds, so `--json --json` is refused as well.
  if (p.options.size() > 1) return Misuse("'search' takes only one of --json and --csv");
  enum class Style { Plain, Json, Csv } style = Style::Plain;
  if (!p.options.empty()) style = p.options[0].first == "--json" ? Style::Json : Style::Csv;

  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, p.path); !s) return Fail(s.message());
  CriteriaMatcher matcher(SearchCriteria{*p.by, *p.lock, *p.on});
  // Many slots a read, matched as stored; only a match is decoded.
  LibraryScan scan(library);
  const int32_t count = library.record_count();
  ItemRecord record;
  // Holds the single slot read again after a failed scan read; `bytes` points here in that case,
  // so the buffer has to outlive the loop body's use of it.
  uint8_t one[ItemRecord::kSize];
  // Record numbers start at 1 and the count itself is a valid number.
  for (int32_t n = 1; n <= count; ++n) {
    const uint8_t* bytes = nullptr;
    ReadResult r = scan.Raw(n, count, bytes);
    if (r == ReadResult::Error) {
      // The slot alone, so that a failure names the record that cannot be
      // read and every match before it has been written.
      r = library.ReadRaw(n, one);
      bytes = one;
    }
    // Tests the result of the single read where one was made: if that read succeeds, the record is
    // matched like the others and the scan goes on.
    if (ReadFault(library, p.path, n, r)) return 1;
    if (r == ReadResult::EndOfFile) break;  // the file holds fewer records than its count says
    if (!matcher.matches_stored(bytes)) continue;
    ItemRecord::DecodeInto(bytes, record);
    switch (style) {
      case Style::Json: std::cout << RecordJsonLine(record) << "\n"; break;
      case Style::Csv: std::cout << AnsiToUtf8(CommaDelimitedLine(record)) << "\n"; break;
      case Style::Plain:
        // Number, title and artist separated by tabs. The blanks are trimmed from the stored
        // Windows-1252 text before it is converted to UTF-8.
        std::cout << n << "\t" << AnsiToUtf8(std::string(Trim(Text(record, ItemField::Title)))) << "\t"
                  << AnsiToUtf8(std::string(Trim(Text(record, ItemField::Artist)))) << "\n";
        break;
    }
  }
  // Output may still be buffered, so a full disk or closed pipe can show up only at the flush;
  // without this test the command would report success for lost lines.
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

// Settles all option conflicts first, then builds the list in one of two ways (by age of loan, or
// by criteria) and writes it through the same export.
int ListCommand(const std::vector<std::string>& args) {
  PickArgs p;
  if (std::string fault = ParsePickArgs(args, "list", {"--sorted"}, {"--style", "--out", "--on-loan-days"}, p);
      !fault.empty())
    return Misuse(fault);
  const bool some = p.by || p.lock || p.on;
  if (some && !(p.by && p.lock && p.on))
    return Misuse("'list' takes either all of --by FIELD, --lock TYPE and --on TEXT or none (every record)");
  bool sorted = false;
  std::optional<ListFileStyle> style;
  std::optional<int> on_loan_days;
  // The name used when no --out is given.
  std::filesystem::path out = kListFileName;
  // Later options win: `--style single --style multi` gives multi.
  for (const auto& [name, value] : p.options) {
    if (name == "--sorted") {
      sorted = true;
    } else if (name == "--out") {
      out = value;
    } else if (name == "--on-loan-days") {
      on_loan_days = ParseOnLoanDays(value);
      if (!on_loan_days)
        return Misuse("'--on-loan-days' takes a whole number of days from 0 to " + std::to_string(kMostOnLoanDays) +
                      ", not '" + value + "'");
    } else if (AnsiCompareNoCase(value, "single") == 0) {
      // Only --style can reach this point, so the value alone is tested. A new option with a value
      // needs its own branch above, or it would be read as a style.
      style = ListFileStyle::SingleLine;
    } else if (AnsiCompareNoCase(value, "multi") == 0) {
      style = ListFileStyle::MultiLine;
    } else {
      return Misuse("'--style' takes single or multi, not '" + value + "'");
    }
  }
  if (!style) return Misuse("'list' takes --style single or --style multi");
  // Tested after the loop, so that the conflict is found in whatever order the options were given.
  if (on_loan_days && (some || sorted))
    return Misuse("'list --on-loan-days' lists the loans oldest first: it takes no criteria and no --sorted");

  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, p.path); !s) return Fail(s.message());
  const Settings settings;
  SilentProgress progress;
  ToolPrompts prompts;
  RecordList list;
  // Set before the list is built. On the --on-loan-days path `sorted` is false, as the check above
  // has refused the combination.
  list.set_self_sorting(sorted);
  // Handed only to BuildLoansByAgeList; a list built from criteria leaves it as constructed.
  LoansByAge loans;
  if (on_loan_days) {
    if (Status s = BuildLoansByAgeList(list, library, settings, SystemClock().today(), *on_loan_days, progress, prompts,
                                       loans);
        !s)
      return Fail(s.message());
  } else {
    // Default criteria stand for every record. The three dereferences hold because `some` together
    // with the check above means that all three were given.
    const SearchCriteria criteria = some ? SearchCriteria{*p.by, *p.lock, *p.on} : SearchCriteria{};
    if (Status s = list.BuildNew(library, settings, criteria, progress, prompts); !s) return Fail(s.message());
  }
  ListExportOptions options;
  options.style = *style;
  if (Status s = WriteListFileTo(out, list, library, settings, options, progress, prompts); !s)
    return Fail(s.message());
  std::cout << out.string() << ": " << list.size() << (list.size() == 1 ? " record" : " records") << " listed\n";
  if (loans.unreadable > 0) std::cout << UnreadableLoanDatesText(loans.unreadable) << '\n';
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

}  // namespace vantrel::tool
