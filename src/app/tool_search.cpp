#include "app/tool_search.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "common/ansi_text.h"
#include "exchange/csv_export.h"
#include "search/search_criteria.h"
#include "storage/item_fields.h"
#include "storage/library_file.h"
#include "storage/library_inspect.h"

namespace vantrel::tool {
namespace {

// The Search By entries 2..14 by the field each compares, named as `sort --by`
// names fields; ALL is ALL FIELDS.
constexpr std::pair<int, ItemField> kSearchByFieldNames[] = {
    {search_by::Title, ItemField::Title},
    {search_by::Artist, ItemField::Artist},
    {search_by::Dated, ItemField::Dated},
    {search_by::Notes, ItemField::Notes},
    {search_by::MediaType, ItemField::Media_Type},
    {search_by::ItemsOnLoan, ItemField::On_Loan_To},
    {search_by::CatalogNumber, ItemField::Catalog_Number},
    {search_by::Location, ItemField::Location},
    {search_by::TimesBorrowed, ItemField::Times_Borrowed},
    {search_by::Category, ItemField::Category},
    {search_by::Value, ItemField::Value},
    {search_by::PersonalRating, ItemField::Personal_Rating},
    {search_by::Rated, ItemField::Rated},
};

int Misuse(const std::string& message) {
  Fail(message + " (try: vantrel-tool --help)");
  return 2;
}

std::optional<int> SearchByNamed(const std::string& name) {
  if (AnsiCompareNoCase(name, "ALL") == 0) return search_by::AllFields;
  for (const auto& [s, field] : kSearchByFieldNames)
    if (AnsiCompareNoCase(FieldInfo(field).name, name) == 0) return s;
  return std::nullopt;
}

std::string SearchByNames() {
  std::string names = "ALL";
  for (const auto& entry : kSearchByFieldNames) names += std::string(", ") + FieldInfo(entry.second).name;
  return names;
}

std::optional<int> LockTypeNamed(const std::string& name) {
  const std::vector<std::string> entries = LockTypeEntries();
  for (size_t t = 0; t < entries.size(); ++t)
    if (AnsiCompareNoCase(entries[t], name) == 0) return static_cast<int>(t);
  return std::nullopt;
}

}  // namespace

int Fail(const std::string& message) {
  std::cerr << "vantrel-tool: " << message << "\n";
  return 1;
}

std::string RecordJsonLine(const ItemRecord& record) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  for (const ItemFieldValue& f : ItemFieldValues(record)) {
    switch (f.kind) {
      case ItemFieldValue::Kind::Text:
        line[f.name] = AnsiToUtf8(f.text);
        break;
      case ItemFieldValue::Kind::Integer:
        line[f.name] = f.integer;
        break;
      case ItemFieldValue::Kind::Double:
        line[f.name] = f.number;  // not finite: written as null
        break;
    }
  }
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int SearchCommand(const std::vector<std::string>& args) {
  enum class Style { Plain, Json, Csv } style = Style::Plain;
  std::string path;
  std::optional<int> by, lock;
  std::optional<std::string> on;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json" || a == "--csv") {
      if (style != Style::Plain) return Misuse("'search' takes only one of --json and --csv");
      style = a == "--json" ? Style::Json : Style::Csv;
    } else if (a == "--by" || a == "--lock" || a == "--on") {
      if (i + 1 == args.size()) return Misuse("'" + a + "' needs a value");
      const std::string& v = args[++i];
      if (a == "--by") {
        if (!(by = SearchByNamed(v)))
          return Misuse("'--by' takes one of " + SearchByNames() + ", not '" + v + "'");
      } else if (a == "--lock") {
        if (!(lock = LockTypeNamed(v)))
          return Misuse("'--lock' takes a lock type as the Lock Type box shows it (e.g. \"TEXT (anywhere "
                        "within)\"), not '" + v + "'");
      } else {
        std::optional<std::string> ansi = Utf8ToAnsi(v);
        if (!ansi) return Misuse("'--on' holds a character a library cannot hold");
        on = std::move(*ansi);
      }
    } else if (path.empty() && a.rfind("--", 0) != 0) {
      path = a;
    } else {
      return Misuse("'search' does not take '" + a + "'");
    }
  }
  if (path.empty() || !by || !lock || !on)
    return Misuse("'search' takes the library file, --by FIELD, --lock TYPE and --on TEXT");

  Library library(ReadOnlyFileOpener());
  if (Status s = OpenForInspection(library, path); !s) return Fail(s.message());
  CriteriaMatcher matcher(SearchCriteria{*by, *lock, *on});
  ItemRecord record;
  for (int32_t n = 1; n <= library.record_count(); ++n) {
    ReadResult r = library.ReadRecord(n, record);
    if (r == ReadResult::Error)
      return Fail("cannot read record " + std::to_string(n) + " of " + path + ": " + library.last_error());
    if (r == ReadResult::EndOfFile) break;  // the file holds fewer records than its count says
    if (!matcher.matches(record)) continue;
    switch (style) {
      case Style::Json: std::cout << RecordJsonLine(record) << "\n"; break;
      case Style::Csv: std::cout << AnsiToUtf8(CommaDelimitedLine(record)) << "\n"; break;
      case Style::Plain:
        std::cout << n << "\t" << AnsiToUtf8(std::string(Trim(Text(record, ItemField::Title)))) << "\t"
                  << AnsiToUtf8(std::string(Trim(Text(record, ItemField::Artist)))) << "\n";
        break;
    }
  }
  return std::cout.flush() ? 0 : Fail("cannot write the output");
}

}  // namespace vantrel::tool
