/*
 * Turns the column names on a CSV file's first line into proposed matches between data fields and
 * record fields. CsvFirstLineNames takes the names out of a scanned CsvFile, and ProposeCsvMatches
 * hands them one by one to CsvTargetForName. That reduces each name with CsvHeaderKey and compares
 * the result first with the captions in the settings, then with a fixed table. Nothing is kept
 * between calls, so the same names and settings give the same proposal.
 */
#include "exchange/csv_header_match.h"

#include <array>
#include <optional>
#include <utility>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

// Only the name looked up is reduced to its key, not the table's entry, so a key written here with
// a blank, a hyphen or a small letter would never be found.
struct KnownName {
  const char* key;  // in CsvHeaderKey form
  CsvTarget target;
};

// The column names of common book, record, film, game and asset catalogues and
// of spreadsheets, and the program's own field names (its Access export and
// its UTF-8 export name the columns so).
constexpr KnownName kKnownNames[] = {
    {"TITLE", CsvTarget::Title},
    {"NAME", CsvTarget::Title},
    {"BOOKTITLE", CsvTarget::Title},
    {"ALBUM", CsvTarget::Title},
    {"GAME", CsvTarget::Title},
    {"FILM", CsvTarget::Title},
    {"MOVIE", CsvTarget::Title},
    {"ARTIST", CsvTarget::Artist},
    {"ARTISTS", CsvTarget::Artist},
    {"AUTHOR", CsvTarget::Artist},
    {"AUTHORS", CsvTarget::Artist},
    {"DIRECTOR", CsvTarget::Artist},
    {"DIRECTORS", CsvTarget::Artist},
    {"CREATOR", CsvTarget::Artist},
    {"CREATORS", CsvTarget::Artist},
    {"MANUFACTURER", CsvTarget::Artist},
    {"DEVELOPER", CsvTarget::Artist},
    {"FORMAT", CsvTarget::MediaType},
    {"BINDING", CsvTarget::MediaType},
    {"MEDIA", CsvTarget::MediaType},
    {"MEDIATYPE", CsvTarget::MediaType},
    {"PLATFORM", CsvTarget::MediaType},
    {"GENRE", CsvTarget::Category},
    {"GENRES", CsvTarget::Category},
    {"CATEGORY", CsvTarget::Category},
    {"CATEGORIES", CsvTarget::Category},
    {"BOOKSHELVES", CsvTarget::Category},
    {"ISBN", CsvTarget::CatalogNumber},
    {"ISBN10", CsvTarget::CatalogNumber},
    {"ISBN13", CsvTarget::CatalogNumber},
    {"CATALOG", CsvTarget::CatalogNumber},
    {"CATALOGNUMBER", CsvTarget::CatalogNumber},
    {"CATALOGNO", CsvTarget::CatalogNumber},
    {"BARCODE", CsvTarget::CatalogNumber},
    {"UPC", CsvTarget::CatalogNumber},
    {"EAN", CsvTarget::CatalogNumber},
    {"ASSETTAG", CsvTarget::CatalogNumber},
    {"SERIALNUMBER", CsvTarget::CatalogNumber},
    {"LOCATION", CsvTarget::Location},
    {"SHELF", CsvTarget::Location},
    {"RATED", CsvTarget::IndustryRating},
    {"CERTIFICATE", CsvTarget::IndustryRating},
    {"CERTIFICATION", CsvTarget::IndustryRating},
    {"MPAARATING", CsvTarget::IndustryRating},
    {"ESRB", CsvTarget::IndustryRating},
    {"INDUSTRYRATING", CsvTarget::IndustryRating},
    {"MYRATING", CsvTarget::PersonalRating},
    {"YOURRATING", CsvTarget::PersonalRating},
    {"RATING", CsvTarget::PersonalRating},
    {"PERSONALRATING", CsvTarget::PersonalRating},
    {"YEAR", CsvTarget::Dated},
    {"YEARPUBLISHED", CsvTarget::Dated},
    {"RELEASED", CsvTarget::Dated},
    {"RELEASEDATE", CsvTarget::Dated},
    {"DATED", CsvTarget::Dated},
    {"PRICE", CsvTarget::Value},
    {"VALUE", CsvTarget::Value},
    {"PURCHASECOST", CsvTarget::Value},
    {"QUANTITY", CsvTarget::Quantity},
    {"COPIES", CsvTarget::Quantity},
    {"OWNEDCOPIES", CsvTarget::Quantity},
    {"QTY", CsvTarget::Quantity},
    {"QTYINSET", CsvTarget::Quantity},
    {"QUANTITYINSET", CsvTarget::Quantity},
    {"NOTES", CsvTarget::Notes},
    {"NOTE", CsvTarget::Notes},
    {"REVIEW", CsvTarget::Notes},
    {"MYREVIEW", CsvTarget::Notes},
    {"COMMENTS", CsvTarget::Notes},
    {"COMMENT", CsvTarget::Notes},
    {"DESCRIPTION", CsvTarget::Notes},
    {"PRIVATENOTES", CsvTarget::Notes},
    {"COLLECTIONNOTES", CsvTarget::Notes},
};

bool AsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string CsvHeaderKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Letters beyond ASCII count as letters; every other ASCII character is punctuation here.
    if (AsciiAlnum(u) || u >= 0xC0) key += AnsiUpperChar(c);
  }
  return key;
}

std::optional<CsvTarget> CsvTargetForName(std::string_view name, const Settings& settings) {
  const std::optional<std::string> formula = CsvFormulaText(name);
  const std::string key = CsvHeaderKey(formula ? *formula : name);
  // A name of nothing but punctuation, such as "#", must leave here: its empty key would equal
  // that of an empty caption in the settings and be taken for the title.
  if (key.empty()) return std::nullopt;
  // A library that calls its titles "Album" knows a column of that name.
  if (key == CsvHeaderKey(settings.TitleCaption.trimmed())) return CsvTarget::Title;
  // Captions go before the table, so with an artist caption of "Format" a column FORMAT goes to
  // Artist, not MediaType.
  if (key == CsvHeaderKey(settings.ArtistCaption.trimmed())) return CsvTarget::Artist;
  // Whole keys are compared, not parts: "Book Title" gives BOOKTITLE and is found, "Title of Book"
  // gives TITLEOFBOOK and is not.
  for (const KnownName& known : kKnownNames)
    if (key == known.key) return known.target;
  return std::nullopt;
}

std::vector<CsvMatch> ProposeCsvMatches(std::span<const std::string> names, const Settings& settings) {
  std::vector<CsvMatch> matches;
  // One flag for each record field, indexed by the CsvTarget value, which therefore has to stay
  // below kCsvTargetCount.
  std::array<bool, kCsvTargetCount> taken{};
  for (size_t k = 0; k < names.size(); ++k) {
    const std::optional<CsvTarget> target = CsvTargetForName(names[k], settings);
    if (!target) continue;
    bool& used = taken[static_cast<size_t>(*target)];
    // Columns ISBN, ISBN13, Notes, My Review give 1 to CatalogNumber and 3 and 4 to Notes; column
    // 2 is passed over because ISBN already holds that field.
    if (used && *target != CsvTarget::Notes) continue;
    used = true;
    // Data fields count from 1 in a match, while `names` counts from 0.
    matches.push_back({static_cast<int32_t>(k + 1), *target});
  }
  return matches;
}

// An empty name keeps its place in the list, because ProposeCsvMatches derives the data field's
// number from the position.
std::vector<std::string> CsvFirstLineNames(const CsvFile& file, CsvEncoding encoding) {
  std::vector<std::string> names;
  for (int32_t k = 0; k < file.field_count(); ++k)
    names.push_back(AnsiText(file.FirstField(static_cast<size_t>(k)), encoding));
  return names;
}

}  // namespace vantrel
