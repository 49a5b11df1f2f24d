// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_header_match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "exchange/access_export.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

// One spelling of a column name and the field it fills. Keys are compared for plain equality with
// the output of CsvHeaderKey, so one written with a blank, a hyphen or a small letter would never
// match.
struct KnownName {
  const char* key;  // in CsvHeaderKey form
  CsvTarget target;
};

// The column names of common book, record, film, game and asset catalogues and
// of spreadsheets, and the program's own field names (its Access export and
// its UTF-8 export name the columns so).
constexpr KnownName kKnownNames[] = {
    // TITLE
    {"TITLE", CsvTarget::Title},
    {"NAME", CsvTarget::Title},
    {"ITEMNAME", CsvTarget::Title},
    {"OBJECTNAME", CsvTarget::Title},
    {"PRODUCT", CsvTarget::Title},
    {"PRODUCTNAME", CsvTarget::Title},
    {"BOOKTITLE", CsvTarget::Title},
    {"ALBUM", CsvTarget::Title},
    {"GAME", CsvTarget::Title},
    {"FILM", CsvTarget::Title},
    {"MOVIE", CsvTarget::Title},
    // ARTIST(S)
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
    // MEDIA TYPE
    {"FORMAT", CsvTarget::MediaType},
    {"BOOKFORMAT", CsvTarget::MediaType},
    {"BINDING", CsvTarget::MediaType},
    {"TITLETYPE", CsvTarget::MediaType},
    {"MEDIA", CsvTarget::MediaType},
    {"MEDIATYPE", CsvTarget::MediaType},
    {"PLATFORM", CsvTarget::MediaType},
    // CATEGORY
    {"GENRE", CsvTarget::Category},
    {"GENRES", CsvTarget::Category},
    {"TAGS", CsvTarget::Category},
    {"CATEGORY", CsvTarget::Category},
    {"CATEGORIES", CsvTarget::Category},
    {"SHELF", CsvTarget::Category},
    {"EXCLUSIVESHELF", CsvTarget::Category},
    {"BOOKSHELVES", CsvTarget::Category},
    // CATALOG NUMBER
    {"ISBN", CsvTarget::CatalogNumber},
    {"ISBN10", CsvTarget::CatalogNumber},
    {"ISBN13", CsvTarget::CatalogNumber},
    {"ISBNUID", CsvTarget::CatalogNumber},
    {"CATALOG", CsvTarget::CatalogNumber},
    {"CATALOGNUMBER", CsvTarget::CatalogNumber},
    {"CATALOGNO", CsvTarget::CatalogNumber},
    {"BARCODE", CsvTarget::CatalogNumber},
    {"UPC", CsvTarget::CatalogNumber},
    {"EAN", CsvTarget::CatalogNumber},
    {"ASSETTAG", CsvTarget::CatalogNumber},
    {"SERIALNUMBER", CsvTarget::CatalogNumber},
    // LOCATION
    {"LOCATION", CsvTarget::Location},
    // INDUSTRY RATING
    {"RATED", CsvTarget::IndustryRating},
    {"CERTIFICATE", CsvTarget::IndustryRating},
    {"CERTIFICATION", CsvTarget::IndustryRating},
    {"MPAARATING", CsvTarget::IndustryRating},
    {"ESRB", CsvTarget::IndustryRating},
    {"INDUSTRYRATING", CsvTarget::IndustryRating},
    // PERSONAL RATING
    {"MYRATING", CsvTarget::PersonalRating},
    {"YOURRATING", CsvTarget::PersonalRating},
    {"YOURATED", CsvTarget::PersonalRating},
    {"RATING", CsvTarget::PersonalRating},
    {"STARRATING", CsvTarget::PersonalRating},
    {"PERSONALRATING", CsvTarget::PersonalRating},
    // DATED
    {"YEAR", CsvTarget::Dated},
    {"PUBDATE", CsvTarget::Dated},
    {"PUBLICATIONYEAR", CsvTarget::Dated},
    {"YEARPUBLISHED", CsvTarget::Dated},
    {"ORIGINALPUBLICATIONYEAR", CsvTarget::Dated},
    {"RELEASED", CsvTarget::Dated},
    {"RELEASEDATE", CsvTarget::Dated},
    {"DATED", CsvTarget::Dated},
    // VALUE
    {"PRICE", CsvTarget::Value},
    {"PURCHASEPRICE", CsvTarget::Value},
    {"PURCHASECOST", CsvTarget::Value},
    {"PRICEPAID", CsvTarget::Value},
    {"VALUE", CsvTarget::Value},
    // QUANTITY IN SET
    {"QUANTITY", CsvTarget::Quantity},
    {"COPIES", CsvTarget::Quantity},
    {"OWNEDCOPIES", CsvTarget::Quantity},
    {"QTY", CsvTarget::Quantity},
    {"QTYINSET", CsvTarget::Quantity},
    {"QUANTITYINSET", CsvTarget::Quantity},
    // NOTES
    {"NOTES", CsvTarget::Notes},
    {"NOTE", CsvTarget::Notes},
    {"ASSETNOTES", CsvTarget::Notes},
    {"REVIEW", CsvTarget::Notes},
    {"MYREVIEW", CsvTarget::Notes},
    {"COMMENTS", CsvTarget::Notes},
    {"COMMENT", CsvTarget::Notes},
    {"DESCRIPTION", CsvTarget::Notes},
    {"PRIVATENOTES", CsvTarget::Notes},
    {"COLLECTIONNOTES", CsvTarget::Notes},
};

// Plain range tests, so the answer doesn't depend on the C locale as isalnum would.
bool AsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Reduces a column name to capital letters and digits, so that spelling variants meet: "Catalog
// No." gives CATALOGNO and "ISBN-13" gives ISBN13. Bytes 0x80 to 0xBF are dropped along with the
// punctuation. A name made of nothing else gives an empty key.
std::string CsvHeaderKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Letters beyond ASCII count as letters; every other ASCII character is punctuation here.
    if (AsciiAlnum(u) || u >= 0xC0) key += AnsiUpperChar(c);
  }
  return key;
}

// Tries the user's own captions before the built-in table, so a caption wins over the usual
// meaning: with "Platform" as the artist caption, a column Platform goes to Artist and not to
// MediaType.
std::optional<CsvTarget> CsvTargetForName(std::string_view name, const Settings& settings) {
  const std::optional<std::string> formula = CsvFormulaText(name);
  const std::string key = CsvHeaderKey(formula ? *formula : name);
  // Must come before the caption tests: a blank caption also reduces to an empty key, and a
  // nameless column would be taken for the title.
  if (key.empty()) return std::nullopt;
  // A library that calls its titles "Album" knows a column of that name.
  if (key == CsvHeaderKey(settings.TitleCaption.trimmed())) return CsvTarget::Title;
  // If both captions reduce to the same key, the title has already taken it.
  if (key == CsvHeaderKey(settings.ArtistCaption.trimmed())) return CsvTarget::Artist;
  for (const KnownName& known : kKnownNames)
    if (key == known.key) return known.target;
  return std::nullopt;
}

// True only for the exact names of the Access columns in their exact order, without the leniency
// of CsvHeaderKey. A reordered or renamed header goes through the general matching instead.
bool IsOwnCsvHeader(std::span<const std::string> names) {
  // The size test also keeps the index into kAccessColumns within range.
  if (names.size() != std::size(kAccessColumns)) return false;
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] != FieldInfo(kAccessColumns[k]).name) return false;
  return true;
}

// Judges the scale from the values alone. Ratings 3, 4.5 and 5 are all half steps up to 5, so
// Double is proposed; 7, 85 and 90 stay within 100 and pass 10, so Tenth; 6, 8 and 10 stay as
// written.
CsvScale ProposeRatingScale(const CsvColumnValues& v) {
  // Words ("liked it") or a column of no numbers tell no scale.
  if (v.numbers == 0 || v.numbers != v.filled) return CsvScale::None;
  // A column that never goes above 1 looks more like a yes/no mark than stars and is left alone.
  if (v.stars && v.largest > 1) return CsvScale::Double;
  if (!v.stars && v.per_cent && v.largest > 10) return CsvScale::Tenth;
  return CsvScale::None;
}

namespace {

// A field without a case of its own falls to Notes, so a new ItemField needs a case here or its
// column ends up among the notes.
CsvTarget TargetOf(ItemField f) {
  switch (f) {
    case ItemField::Title: return CsvTarget::Title;
    case ItemField::Artist: return CsvTarget::Artist;
    case ItemField::Media_Type: return CsvTarget::MediaType;
    case ItemField::Qty_in_Set: return CsvTarget::Quantity;
    case ItemField::Category: return CsvTarget::Category;
    case ItemField::Catalog_Number: return CsvTarget::CatalogNumber;
    case ItemField::Location: return CsvTarget::Location;
    case ItemField::Rated: return CsvTarget::IndustryRating;
    case ItemField::Personal_Rating: return CsvTarget::PersonalRating;
    case ItemField::Dated: return CsvTarget::Dated;
    case ItemField::Value: return CsvTarget::Value;
    case ItemField::On_Loan_To: return CsvTarget::OnLoanTo;
    case ItemField::Loaned_On: return CsvTarget::LoanedOn;
    case ItemField::Last_Loaned_To: return CsvTarget::LastLoanedTo;
    case ItemField::Times_Borrowed: return CsvTarget::TimesBorrowed;
    case ItemField::Date_Last_Borrowed: return CsvTarget::DateLastBorrowed;
    default: return CsvTarget::Notes;
  }
}

}  // namespace

// Proposes which column fills which field. The program's own header is mapped one to one;
// otherwise each target but Notes gets at most one column, the best filled of those whose names
// fit. The result is in column order, with data_field counted from 1.
std::vector<CsvMatch> ProposeCsvMatches(const CsvSurvey& survey, const Settings& settings) {
  std::vector<CsvMatch> matches;
  if (IsOwnCsvHeader(survey.names)) {
    // Every field back where it came from, the numbers as written.
    for (size_t k = 0; k < survey.names.size(); ++k)
      matches.push_back({static_cast<int32_t>(k + 1), TargetOf(kAccessColumns[k])});
    return matches;
  }
  std::array<int32_t, kCsvTargetCount> best{};  // data field (1-based) per target, 0 for none
  // With only the names known each column counts as filled once: none is dropped as empty, and the
  // leftmost candidate wins.
  auto filled = [&](size_t k) { return survey.values_known ? survey.columns[k].filled : 1; };
  for (size_t k = 0; k < survey.names.size(); ++k) {
    const std::optional<CsvTarget> target = CsvTargetForName(survey.names[k], settings);
    // Loan fields are filled only from the program's own header, handled above.
    if (!target || IsLoanTarget(*target)) continue;
    if (filled(k) == 0) continue;
    // A quantity column of nothing but zeros tells nothing, and skipping it leaves the target to
    // another column, even one with fewer values.
    if (*target == CsvTarget::Quantity && survey.values_known && survey.columns[k].all_zero) continue;
    // Several columns can go to Notes together, so these don't compete for a place in best.
    if (*target == CsvTarget::Notes) {
      matches.push_back({static_cast<int32_t>(k + 1), *target});
      continue;
    }
    int32_t& b = best[static_cast<size_t>(*target)];
    // Strictly more values are needed to displace an earlier column. With ISBN filled 40 times and
    // ISBN13 55 times, ISBN13 wins; at 40 each, the one further left stays.
    if (b == 0 || filled(k) > filled(static_cast<size_t>(b - 1))) b = static_cast<int32_t>(k + 1);
  }
  for (int t = 0; t < kCsvTargetCount; ++t) {
    const int32_t k = best[static_cast<size_t>(t)];
    if (k == 0) continue;
    CsvMatch m{k, static_cast<CsvTarget>(t)};
    if (m.target == CsvTarget::PersonalRating && survey.values_known)
      m.scale = ProposeRatingScale(survey.columns[static_cast<size_t>(k - 1)]);
    matches.push_back(m);
  }
  // Notes were added first and the others in target order; sorting brings the list back to the
  // order of the file's columns.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const CsvMatch& a, const CsvMatch& b) { return a.data_field < b.data_field; });
  return matches;
}

// Leaves survey.columns empty, which works because the other overload reads it only when
// values_known is set. Any new use of columns there needs the same test.
std::vector<CsvMatch> ProposeCsvMatches(std::span<const std::string> names, const Settings& settings) {
  CsvSurvey survey;
  survey.names.assign(names.begin(), names.end());
  return ProposeCsvMatches(survey, settings);
}

// Reads the file once: record 0 supplies the names, each later record adds to the statistics of
// its columns. On failure the survey may be partly filled, with values_known not yet set.
Status SurveyCsv(CsvSource& source, CsvEncoding encoding, int64_t names_line, CsvSurvey& survey) {
  survey = CsvSurvey();
  std::string value;
  CsvFile::Visit visit = [&](const CsvReader& r, int64_t index) {
    if (index == 0) {
      for (size_t k = 0; k < r.field_count(); ++k) survey.names.push_back(AnsiText(r.field(k), encoding));
      // The header fixes the number of columns; extra fields in a longer record are not counted.
      survey.columns.resize(r.field_count());
      return;
    }
    for (size_t k = 0; k < survey.columns.size(); ++k) {
      std::string_view field = r.field(k);
      // Declared outside the if because field may become a view into this string and is used until
      // the end of the loop body.
      const std::optional<std::string> formula = CsvFormulaText(field);
      if (formula) field = *formula;
      if (Trim(field).empty()) continue;
      CsvColumnValues& c = survey.columns[k];
      ++c.filled;
      bool grouped = false;
      std::optional<double> n;
      // This number is used only when the call sets grouped; otherwise WholeNumericValue decides,
      // and it can find no number at all.
      const double whole = CsvFieldNumber(field, nullptr, &grouped);
      if (grouped) n = whole;
      else n = WholeNumericValue(field);
      // Text raises filled but not numbers. That difference is enough for ProposeRatingScale to
      // refuse a scale, so stars and per_cent need no clearing here.
      if (!n || !std::isfinite(*n)) {
        c.all_zero = false;
        continue;
      }
      ++c.numbers;
      c.all_zero = c.all_zero && *n == 0;
      // Doubling tests for half steps: 3.5 gives 7, which is whole, while 3.7 gives 7.4 and ends
      // the column's claim to be stars.
      c.stars = c.stars && *n >= 0 && *n <= 5 && std::floor(*n * 2) == *n * 2;
      c.per_cent = c.per_cent && *n >= 0 && *n <= 100;
      c.largest = std::max(c.largest, *n);
    }
  };
  CsvFile file;
  if (Status s = file.Scan(source, encoding, kCsvChunkSize, visit, names_line); !s) return s;
  // Set last, so that statistics from a broken-off scan are never taken for complete ones.
  survey.values_known = true;
  return Status::Ok();
}

// If the file can't be opened, survey keeps what it held before; it is reset only once SurveyCsv
// starts.
Status SurveyCsvFile(const std::filesystem::path& path, CsvEncoding encoding, int64_t names_line, CsvSurvey& survey) {
  CsvFileSource source(path);
  if (Status s = source.Open(); !s) return s;
  return SurveyCsv(source, encoding, names_line, survey);
}

// Looks for a header that follows a blank line below some opening text, and returns its line
// number. A file without such a gap in its first twelve records gets no proposal.
std::optional<int64_t> ProposeCsvHeaderLine(CsvSource& source, CsvEncoding encoding, const Settings& settings) {
  // Only the start of a file is looked at: the lines above a header are a
  // title or a short block about the list.
  constexpr int kLooked = 12;
  CsvReader reader(source, encoding);
  int64_t end = 0;  // the line the record read before ends on
  bool gap = false;
  for (int i = 0; i < kLooked; ++i) {
    Result<bool> next = reader.Next();
    // A read failure and the end of the file are treated alike: there is nothing to propose.
    if (!next.status || !next.outcome) return std::nullopt;
    const int64_t line = reader.line();
    int64_t breaks = 0;
    for (size_t k = 0; k < reader.field_count(); ++k) {
      const std::string_view f = reader.field(k);
      // A quoted field can span lines, and its CR LF pairs are counted so that they don't pass for
      // a gap.
      for (size_t at = f.find("\r\n"); at != std::string_view::npos; at = f.find("\r\n", at + 2)) ++breaks;
    }
    if (i > 0 && line > end + 1) gap = true;
    end = line + breaks;
    if (!gap) continue;
    // The first record after the blank line: names, or nothing is proposed.
    std::vector<std::string> names;
    for (size_t k = 0; k < reader.field_count(); ++k) names.push_back(AnsiText(reader.field(k), encoding));
    // One known word could be chance in a line of plain text, so at least two columns must find a
    // target.
    if (reader.field_count() >= 2 && ProposeCsvMatches(names, settings).size() >= 2) return line;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int64_t> ProposeCsvHeaderLineOf(const std::filesystem::path& path, CsvEncoding encoding,
                                              const Settings& settings) {
  CsvFileSource source(path);
  // A file that can't be opened looks the same to the caller as one without a proposal.
  if (!source.Open()) return std::nullopt;
  return ProposeCsvHeaderLine(source, encoding, settings);
}

// The names are converted to ANSI, the form in which SurveyCsv also stores them, so they can go
// straight to ProposeCsvMatches. Entry k belongs to data field k + 1.
std::vector<std::string> CsvFirstLineNames(const CsvFile& file, CsvEncoding encoding) {
  std::vector<std::string> names;
  for (int32_t k = 0; k < file.field_count(); ++k)
    names.push_back(AnsiText(file.FirstField(static_cast<size_t>(k)), encoding));
  return names;
}

}  // namespace vantrel
