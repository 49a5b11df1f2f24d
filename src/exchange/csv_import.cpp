// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_import.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "exchange/csv_header_match.h"
#include "exchange/import_common.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Take gives this refusal in two cases: the first record it accepts has fewer than two fields, or
// it accepts no record at all.
Status NotTrue() { return Status::Error(kCsvNotTrueText); }

// Stands in for a character with no Windows-1252 form until the field is cut to
// its width; no field holds a NUL (the reader refuses them).
constexpr char kStandIn = '\0';

// The bytes as Windows-1252, each character the code page cannot hold as
// `stand_in`; how many there were.
int32_t AppendAnsi(std::string& out, std::string_view bytes, CsvEncoding encoding, char stand_in) {
  if (!IsUnicode(encoding)) {
    out.append(bytes);
    return 0;
  }
  return AppendUtf8AsAnsi(out, bytes, stand_in);
}

// Each stand-in becomes "?"; those among the first `kept` bytes (what the
// field stores) are counted.
int32_t KeepStandIns(std::string& s, size_t kept) {
  int32_t n = 0;
  // Most fields have none: one search passes them by.
  const void* first = std::memchr(s.data(), kStandIn, s.size());
  if (!first) return 0;
  for (size_t i = static_cast<size_t>(static_cast<const char*>(first) - s.data()); i < s.size(); ++i)
    if (s[i] == kStandIn) {
      s[i] = '?';
      n += i < kept;
    }
  return n;
}

// A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one with
// 6 digits left and one with 3 left, giving 1,234,567. A sign would be counted as a digit, so n
// must not be negative.
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

// The count is added to `*unmappable`, not stored over it, so one counter can run over many fields
// and the caller must set it to 0 first. Null means the count is not wanted.
void AppendAnsiText(std::string& out, std::string_view bytes, CsvEncoding encoding, int32_t* unmappable) {
  const int32_t n = AppendAnsi(out, bytes, encoding, '?');
  if (unmappable) *unmappable += n;
}

std::string AnsiText(std::string_view bytes, CsvEncoding encoding, int32_t* unmappable) {
  std::string out;
  AppendAnsiText(out, bytes, encoding, unmappable);
  return out;
}

std::string CsvTooManyText(int64_t records) {
  return "The file holds " + Grouped(records) + " records; an import takes at most " + Grouped(kSortLimit) +
         ".  Import aborted; the library is as it was.";
}

Status CsvFile::Read(const fs::path& path, std::optional<CsvEncoding> encoding, size_t chunk, const Visit& visit,
                     int64_t first_line) {
  CsvFileSource source(path);
  // A source that cannot be opened still clears the object, so nothing of a file read earlier is
  // left to be taken for this one.
  if (Status s = source.Open(); !s) {
    *this = CsvFile();
    return s;
  }
  return Scan(source, encoding, chunk, visit, first_line);
}

Status CsvFile::Scan(CsvSource& source, std::optional<CsvEncoding> encoding, size_t chunk, const Visit& visit,
                     int64_t first_line) {
  // The reader lives only for this scan. What outlasts it is what Take copies into the members:
  // the first record's text, the counts and the encoding.
  CsvReader reader(source, encoding, chunk);
  return Take(reader, encoding, visit, false, first_line);
}

Status CsvFile::ReadFirst(const fs::path& path, CsvEncoding encoding, int64_t first_line) {
  CsvFileSource source(path);
  if (Status s = source.Open(); !s) {
    *this = CsvFile();
    return s;
  }
  CsvReader reader(source, encoding);
  return Take(reader, encoding, nullptr, true, first_line);
}

// The one loop behind Read, Scan and ReadFirst. It takes the first record at or after `first_line`
// as the pattern, counts the later ones whose field count differs, and hands each to `visit`.
// After a failure the members hold only what was gathered so far, so a caller must check the
// status before using them.
Status CsvFile::Take(CsvReader& reader, std::optional<CsvEncoding> encoding, const Visit& visit, bool first_only,
                     int64_t first_line) {
  *this = CsvFile();
  for (;;) {
    Result<bool> next = reader.Next();
    if (!next.status) return next.status;
    if (!next.outcome) break;
    // Records above `first_line` are still read, as the reader can only go forward, but they are
    // neither counted, compared nor visited.
    if (reader.line() < first_line) continue;
    const size_t count = reader.field_count();
    if (records_ == 0) {
      first_line_ = reader.line();
      // Only the first accepted record is held to this. A later record with a single field counts
      // as ragged instead.
      if (count < 2) return NotTrue();  // no separator: not comma-delimited
      for (size_t k = 0; k < count; ++k) {
        // The fields are stored end to end with only their end offsets: AB, an empty field and C
        // become "ABC" with ends 2, 2, 3. The number of ends is also the field count that later
        // records are compared with. The bytes stay in the file's encoding.
        first_text_.append(reader.field(k));
        first_ends_.push_back(static_cast<uint32_t>(first_text_.size()));
      }
    } else if (count != first_ends_.size() && ragged_++ == 0) {
      // `ragged_++` is reached only when the counts differ, so it counts every ragged record while
      // this line runs for the first of them alone.
      first_ragged_ = {reader.line(), count};
    }
    // The index passed is the count before this record, so the first accepted record, which may be
    // the field names, is number 0.
    if (visit) visit(reader, records_);
    ++records_;
    if (first_only) break;
  }
  if (records_ == 0) return NotTrue();
  // Asked for after the loop, since what the reader can tell about the encoding rests on the bytes
  // it has been through.
  fixed_ = reader.encoding_fixed();
  detected_ = encoding.value_or(reader.encoding());
  // An encoding the caller named is kept as given. Only a detected one that is not Unicode gives
  // way to UTF-8, when the reader finds that the bytes look like it.
  if (!encoding && !IsUnicode(detected_) && reader.looks_utf8()) detected_ = CsvEncoding::Utf8;
  return Status::Ok();
}

// Field k runs from the end of field k-1 to its own end: with ends 2, 2, 3 field 1 is empty and
// field 2 is the third byte. Beyond the last field the answer is empty. The view points into this
// object and must not outlive it or its next read.
std::string_view CsvFile::FirstField(size_t k) const {
  if (k >= first_ends_.size()) return {};
  const size_t begin = k == 0 ? 0 : first_ends_[k - 1];
  return std::string_view(first_text_).substr(begin, first_ends_[k] - begin);
}

std::string CsvRaggedText(const CsvFile& file) {
  const CsvFile::Ragged* r = file.first_ragged();
  if (!r) return {};
  std::string text = "Inconsistency in ASCII file: line " + std::to_string(r->line) + " holds " +
                     std::to_string(r->count) + (r->count == 1 ? " field" : " fields") + " where line 1 holds " +
                     std::to_string(file.field_count()) + ".";
  // The first ragged record is already described by line, so only the others are counted here:
  // three ragged records give "2 more records differ".
  const int64_t more = file.ragged_records() - 1;
  if (more > 0)
    text += "  " + std::to_string(more) + (more == 1 ? " more record differs" : " more records differ") +
            " from line 1 as well.";
  return text;
}

std::string CsvRaggedRefusal(const CsvFile& file) {
  return CsvRaggedText(file) + "  Import aborted; the library is as it was.";
}

std::string CsvRaggedQuestion(const CsvFile& file) {
  return CsvRaggedText(file) + "  Import anyway, leaving out the extra fields and leaving the missing fields empty?";
}

namespace {

// Listed in the order of CsvTarget from its third value on. Title and Artist come first there and
// take their captions from the settings, hence the `- 2` wherever this table is indexed. A change
// to the order of one must be made in the other.
constexpr const char* kFixedCaptions[] = {"MEDIA TYPE",     "QUANTITY IN SET", "CATEGORY",          "CATALOG NUMBER",
                                          "LOCATION",       "INDUSTRY RATING", "PERSONAL RATING",   "DATED",
                                          "VALUE",          "NOTES",           "ON LOAN TO",        "LOANED ON",
                                          "LAST LOANED TO", "TIMES BORROWED",  "DATE LAST BORROWED"};

}  // namespace

// The item at position i is the one for target i. ParseCsvMatches looks captions up by that
// position, so nothing may be left out of the middle; without `loans` only the tail is dropped.
std::vector<CsvTargetItem> CsvTargetItems(const Settings& settings, bool loans) {
  std::vector<CsvTargetItem> items;
  items.reserve(kCsvTargetCount);
  items.push_back({CsvTarget::Title, AnsiUpper(settings.TitleCaption.trimmed())});
  items.push_back({CsvTarget::Artist, AnsiUpper(settings.ArtistCaption.trimmed())});
  const int count = loans ? kCsvTargetCount : kCsvOrdinaryTargetCount;
  for (int i = 2; i < count; ++i) items.push_back({static_cast<CsvTarget>(i), kFixedCaptions[i - 2]});
  return items;
}

std::string CsvTargetCaption(const Settings& settings, CsvTarget target) {
  switch (target) {
    case CsvTarget::Title: return AnsiUpper(settings.TitleCaption.trimmed());
    case CsvTarget::Artist: return AnsiUpper(settings.ArtistCaption.trimmed());
    default: return kFixedCaptions[static_cast<size_t>(target) - 2];
  }
}

// The first item that agrees wins, in any letter case. As the title and artist captions come first
// and are set by the user, a title caption of "Notes" would take that name from the NOTES field.
std::optional<CsvTarget> CsvTargetNamed(const Settings& settings, std::string_view caption, bool loans) {
  const std::string_view wanted = Trim(caption);
  for (const CsvTargetItem& item : CsvTargetItems(settings, loans))
    if (AnsiCompareNoCase(item.caption, wanted) == 0) return item.target;
  return std::nullopt;
}

std::string_view CsvScaleSuffix(CsvScale scale) {
  switch (scale) {
    case CsvScale::Double: return "*2";
    case CsvScale::Tenth: return "/10";
    case CsvScale::None: break;
  }
  return {};
}

std::string CsvScaleText(CsvScale scale) {
  switch (scale) {
    case CsvScale::Double:
      // \x96 is the en dash in Windows-1252. The literal is split after it because a hex escape
      // takes in every hex digit that follows, so the 5 would become part of the escape. The same
      // holds for the 1 of 100 below.
      return "ratings 0\x96"
             "5 doubled";
    case CsvScale::Tenth:
      return "ratings 0\x96"
             "100 divided by 10";
    case CsvScale::None: break;
  }
  return {};
}

std::string CsvFieldEntry(int32_t data_field, std::string_view field_text) {
  return NumberText(static_cast<int64_t>(data_field)) + " > " + std::string(field_text);
}

std::string CsvMatchEntry(int32_t data_field, std::string_view caption) { return CsvFieldEntry(data_field, caption); }

// Reads a list such as "1=TITLE, 3=PERSONAL RATING*2" into matches, in the order written, and
// stops at the first part that breaks a rule. The outcome may then already hold the parts before
// it, so the status must be looked at first.
Result<std::vector<CsvMatch>> ParseCsvMatches(std::string_view text, const Settings& settings, int32_t fields,
                                              bool loans) {
  Result<std::vector<CsvMatch>> r;
  const std::vector<CsvTargetItem> items = CsvTargetItems(settings, loans);
  auto caption = [&items](CsvTarget t) { return items[static_cast<size_t>(t)].caption; };
  std::string names;
  for (const CsvTargetItem& i : items) names += (names.empty() ? "" : ", ") + i.caption;
  bool used[kCsvTargetCount] = {};
  // One flag for each data field, used from index 1 because data fields count from 1. The lower
  // bound of 0 keeps a negative `fields` from turning into a huge size.
  std::vector<bool> field_used(static_cast<size_t>(std::max(fields, 0)) + 1, false);
  size_t at = 0;
  // The `<=` lets a last, empty part through when the text ends in a comma; empty parts are
  // skipped, so stray commas do no harm. After the last part `at` is size + 1 and the loop ends.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view part = Trim(text.substr(at, comma - at));
    at = comma + 1;
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    const std::string_view number = eq == std::string_view::npos ? part : Trim(part.substr(0, eq));
    int32_t k = 0;
    // At most eight digits, so the largest number is 99999999 and the sum built below cannot
    // overflow an int32_t.
    bool digits = !number.empty() && number.size() < 9;
    for (char c : number) digits = digits && c >= '0' && c <= '9';
    // This must come before `part.substr(eq + 1)`: with no "=" in the part, npos + 1 would wrap to
    // 0 and the whole part would be read as the name.
    if (eq == std::string_view::npos || !digits) {
      r.status = Status::Error("The match \"" + std::string(part) + "\" is not of the form NUMBER=FIELD.");
      return r;
    }
    for (char c : number) k = k * 10 + (c - '0');
    std::string_view name = Trim(part.substr(eq + 1));
    CsvScale scale = CsvScale::None;
    // A suffix is taken off only when something stands before it, so "*2" alone stays a name and
    // is refused as unknown. Blanks between the name and its suffix are dropped as well.
    for (CsvScale s : {CsvScale::Double, CsvScale::Tenth}) {
      const std::string_view suffix = CsvScaleSuffix(s);
      if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
        scale = s;
        name = TrimRight(name.substr(0, name.size() - suffix.size()));
      }
    }
    const std::optional<CsvTarget> target = CsvTargetNamed(settings, name, loans);
    if (target && scale != CsvScale::None && *target != CsvTarget::PersonalRating) {
      r.status = Status::Error("The match \"" + std::string(part) + "\" scales a field other than " +
                               caption(CsvTarget::PersonalRating) + "; only ratings take *2 or /10.");
      return r;
    }
    if (!target) {
      std::string text(1, '"');
      text += name;
      text += "\" is not a field an import can fill; the fields are " + names + ".";
      r.status = Status::Error(std::move(text));
      return r;
    }
    // Also catches data field 0, which passes the digit test above. From here on k is a valid
    // index into `field_used`.
    if (k < 1 || k > fields) {
      r.status = Status::Error("Data field " + std::to_string(k) + " is not in the file: its lines hold " +
                               std::to_string(fields) + " fields.");
      return r;
    }
    if (field_used[static_cast<size_t>(k)]) {
      r.status = Status::Error("Data field " + std::to_string(k) + " is matched twice.");
      return r;
    }
    // Notes is the one target that may repeat, since ConvertCsvRecord joins its parts. For any
    // other a second match would overwrite the first.
    if (*target != CsvTarget::Notes && used[static_cast<size_t>(*target)]) {
      r.status = Status::Error(caption(*target) + " is matched twice; only NOTES may take more than one data field.");
      return r;
    }
    field_used[static_cast<size_t>(k)] = true;
    used[static_cast<size_t>(*target)] = true;
    r.outcome.push_back({k, *target, scale});
  }
  if (r.outcome.empty()) r.status = Status::Error(kCsvNeedMatchesText);
  return r;
}

// Writes the form that ParseCsvMatches reads, scale suffix included: "1=TITLE,3=PERSONAL
// RATING*2".
std::string CsvMatchesText(std::span<const CsvMatch> matches, const Settings& settings) {
  std::string out;
  for (const CsvMatch& m : matches) {
    if (!out.empty()) out += ',';
    out += std::to_string(m.data_field) + "=" + CsvTargetCaption(settings, m.target);
    out += CsvScaleSuffix(m.scale);
  }
  return out;
}

namespace {

// Every target is named and there is no default case, so a compiler can warn when a new one is
// missing here. The return after the switch serves only values outside the enumeration.
ItemField FieldOf(CsvTarget t) {
  switch (t) {
    case CsvTarget::Title: return ItemField::Title;
    case CsvTarget::Artist: return ItemField::Artist;
    case CsvTarget::MediaType: return ItemField::Media_Type;
    case CsvTarget::Quantity: return ItemField::Qty_in_Set;
    case CsvTarget::Category: return ItemField::Category;
    case CsvTarget::CatalogNumber: return ItemField::Catalog_Number;
    case CsvTarget::Location: return ItemField::Location;
    case CsvTarget::IndustryRating: return ItemField::Rated;
    case CsvTarget::PersonalRating: return ItemField::Personal_Rating;
    case CsvTarget::Dated: return ItemField::Dated;
    case CsvTarget::Value: return ItemField::Value;
    case CsvTarget::Notes: return ItemField::Notes;
    case CsvTarget::OnLoanTo: return ItemField::On_Loan_To;
    case CsvTarget::LoanedOn: return ItemField::Loaned_On;
    case CsvTarget::LastLoanedTo: return ItemField::Last_Loaned_To;
    case CsvTarget::TimesBorrowed: return ItemField::Times_Borrowed;
    case CsvTarget::DateLastBorrowed: return ItemField::Date_Last_Borrowed;
  }
  return ItemField::Notes;
}

// Outside Notes a line break of a quoted field is one blank.
void BreaksToBlanks(std::string& s) {
  // Most fields have none: one search passes them by, and what comes before the first stays where it is.
  const void* first = std::memchr(s.data(), '\r', s.size());
  if (!first) return;
  // The text is packed in place. `to` never passes `i`, so no byte is overwritten before it has
  // been read. "A", CR, LF, "B" becomes "A B", one byte shorter; a CR or LF standing alone is
  // copied unchanged.
  size_t to = static_cast<size_t>(static_cast<const char*>(first) - s.data());
  for (size_t i = to; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      s[to++] = ' ';
      ++i;
    } else {
      s[to++] = s[i];
    }
  }
  s.resize(to);
}

}  // namespace

// Undoes the ="..." form that makes a spreadsheet keep a value as text: ="007" gives 007, and a
// doubled quote inside gives one. Unset means the field is no such formula and is to be used as it
// is, which differs from =\"\", whose text is empty.
std::optional<std::string> CsvFormulaText(std::string_view field) {
  if (field.size() < 3 || field.substr(0, 2) != "=\"" || field.back() != '"') return std::nullopt;
  const std::string_view inner = field.substr(2, field.size() - 3);
  std::string text;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      // A lone quote ends the formula's text early: the cell is more than a quoted text.
      if (i + 1 == inner.size() || inner[i + 1] != '"') return std::nullopt;
      // Skips the first quote of a pair, so the line below adds just the second.
      ++i;
    }
    text += inner[i];
  }
  return text;
}

// Reads "1,234.50" as 1234.5 and sets `grouped`. "12,34" has a group of two digits and "1234,567"
// four digits in front; neither is the exact form, so both go to LeadingNumber untouched.
double CsvFieldNumber(std::string_view field, bool* beyond, bool* grouped) {
  if (grouped) *grouped = false;
  const std::string_view t = Trim(field);
  // The exact digit-group form: 1 to 3 digits, then groups of comma and three
  // digits, then perhaps a point and a fraction.
  size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  size_t lead = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++lead;
  size_t groups = 0;
  bool form = lead >= 1 && lead <= 3;
  while (form && i < t.size() && t[i] == ',') {
    size_t d = 0;
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++d;
    form = d == 3;
    ++groups;
  }
  if (form && i < t.size() && t[i] == '.')
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9';) ++i;
  // At least one group is required and the form must reach the end of the text: "1,234 kg" fails
  // here, and a plain "1234" needs no commas removed.
  if (form && groups > 0 && i == t.size()) {
    std::string whole;
    for (char c : t)
      if (c != ',') whole += c;
    if (grouped) *grouped = true;
    return LeadingNumber(whole, beyond);
  }
  return LeadingNumber(field, beyond);
}

void ConvertCsvRecord(const CsvReader& record, std::span<const CsvMatch> matches, CsvEncoding encoding,
                      const ItemRecord& blank, ItemRecord& out, CsvImportCount& count) {
  ConvertCsvRecord(record, matches, CsvConvertOptions{encoding}, blank, out, count);
}

// Builds one library record from one file record. It runs in both passes of ImportCsvRecords, and
// the counts are added to `count`, so each pass needs its own.
void ConvertCsvRecord(const CsvReader& record, std::span<const CsvMatch> matches, const CsvConvertOptions& options,
                      const ItemRecord& blank, ItemRecord& out, CsvImportCount& count) {
  // Starting from the blank record gives every field without a match its default and clears what
  // the previous record left in `out`.
  out = blank;
  std::string value;
  std::string notes;
  bool notes_matched = false;
  for (const CsvMatch& m : matches) {
    std::string_view field = record.field(static_cast<size_t>(m.data_field - 1));
    // The unquoted text is held in a local because `field` becomes a view into it. The program's
    // own export is taken literally, so a title that really reads ="X" survives.
    const std::optional<std::string> formula = options.own_file ? std::nullopt : CsvFormulaText(field);
    if (formula) field = *formula;
    value.clear();
    // Unmappable characters go in as NUL, not "?", so that they can still be told from real
    // question marks once it is known how much of the text the field keeps.
    AppendAnsi(value, field, options.encoding, kStandIn);
    const ItemField f = FieldOf(m.target);
    if (m.target == CsvTarget::Notes) {
      // The parts are joined by line breaks; an empty part adds nothing, so
      // notes exported and imported again come back as they were.
      if (TrimRight(value).empty()) continue;
      // Blanks at the end of the notes so far are dropped before the next part is joined: "A  "
      // and "B" give A, a line break and B. The last part keeps its own.
      notes.resize(TrimRight(notes).size());
      if (!notes.empty()) notes += "\r\n";
      notes += value;
      notes_matched = true;
      continue;
    }
    if (!options.own_file) BreaksToBlanks(value);
    const bool text = KindOf(f) == FieldKind::Text;
    // Only what the field keeps is counted: a text is cut to its width, a number keeps no "?".
    count.unmappable += KeepStandIns(value, text ? FieldWidth(f) : 0);
    if (text) {
      // Measured without trailing blanks, so a value that is only padded beyond the width is not
      // reported as cut.
      if (TrimRight(value).size() > FieldWidth(f)) ++count.cut[static_cast<size_t>(m.target)];
      SetText(out, f, value);
      continue;
    }
    // An empty cell says nothing: the quantity keeps the blank record's, a
    // rating or a number is 0.
    if (Trim(value).empty() && f == ItemField::Qty_in_Set) continue;
    bool beyond = false, grouped = false;
    double number = CsvFieldNumber(value, &beyond, &grouped);
    if (grouped) ++count.grouped;
    // Scaling comes before the range check, so the limit applies to the result: a rating of 20000
    // doubled is 40000, which is limited to 32767 and counted.
    if (m.scale == CsvScale::Double) number *= 2;
    if (m.scale == CsvScale::Tenth) number /= 10;
    switch (KindOf(f)) {
      case FieldKind::Integer: {
        bool limited = false;
        const int16_t v = ToInt16(number, &limited);
        if (beyond || limited) ++count.limited;
        if (f == ItemField::Personal_Rating) out.Personal_Rating = v;
        else out.Qty_in_Set = v;
        break;
      }
      case FieldKind::Long: {
        bool limited = false;
        out.Times_Borrowed = ToInt32(number, &limited);
        // The second counter tells CsvImportReport that something other than a rating or quantity
        // was limited, which changes the wording and the ranges it gives.
        if (beyond || limited) ++count.limited, ++count.limited_values;
        break;
      }
      case FieldKind::Double:
        out.Value = number;
        if (beyond) ++count.limited, ++count.limited_values;
        break;
      case FieldKind::Text: break;
    }
  }
  if (notes_matched) {
    if (TrimRight(notes).size() > FieldWidth(ItemField::Notes)) ++count.cut[static_cast<size_t>(CsvTarget::Notes)];
    if (notes.size() > FieldWidth(ItemField::Notes)) notes.resize(FieldWidth(ItemField::Notes));
    count.unmappable += KeepStandIns(notes, notes.size());
    SetText(out, ItemField::Notes, notes);
  }
}

namespace {

// What one pass read: the file as it stood when the pass opened it (or when it
// ended), how many bytes came and their SHA-256, taken as they are read.
struct PassTrace {
  std::optional<CsvFileStamp> stamp;
  uint64_t bytes = 0;
  std::array<unsigned char, 32> digest{};
  // Two passes agree only when stamp, length and digest are all equal.
  bool operator==(const PassTrace&) const = default;
};

// Passes the reads on to another source and hashes the bytes on their way, so the digest covers
// just what the reader was given. It keeps only a reference, so the inner source must outlive it.
class TracedSource final : public CsvSource {
 public:
  explicit TracedSource(CsvSource& inner) : inner_(inner), md_(EVP_MD_CTX_new()) {
    ok_ = md_ && EVP_DigestInit_ex(md_, EVP_sha256(), nullptr) == 1;
  }
  ~TracedSource() override { EVP_MD_CTX_free(md_); }
  TracedSource(const TracedSource&) = delete;
  TracedSource& operator=(const TracedSource&) = delete;

  Result<size_t> Read(char* buf, size_t max) override {
    Result<size_t> r = inner_.Read(buf, max);
    if (r.status && r.outcome > 0) {
      // Once a digest step has failed `ok_` stays false, and Trace gives nothing. The read itself
      // still succeeds.
      ok_ = ok_ && EVP_DigestUpdate(md_, buf, r.outcome) == 1;
      bytes_ += r.outcome;
    }
    return r;
  }
  std::optional<CsvFileStamp> Stamp() const override { return inner_.Stamp(); }

  // The trace so far, with the file as it stands now; unset when the digest failed.
  std::optional<PassTrace> Trace() const {
    PassTrace t{inner_.Stamp(), bytes_, {}};
    // Finishing a digest uses up its context, so a copy is finished and the running one can go on
    // taking bytes.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int n = 0;
    const bool done = ok_ && copy && EVP_MD_CTX_copy_ex(copy, md_) == 1 &&
                      EVP_DigestFinal_ex(copy, t.digest.data(), &n) == 1 && n == t.digest.size();
    EVP_MD_CTX_free(copy);
    if (!done) return std::nullopt;
    return t;
  }

 private:
  CsvSource& inner_;
  EVP_MD_CTX* md_;
  bool ok_ = false;
  uint64_t bytes_ = 0;
};

// A request may bring its own way to open the source; otherwise the file is opened directly. Each
// pass calls this anew and so reads from the start.
Result<std::unique_ptr<CsvSource>> OpenPass(const CsvImportRequest& q) {
  if (q.open) return q.open(q.source);
  Result<std::unique_ptr<CsvSource>> r;
  auto file = std::make_unique<CsvFileSource>(q.source);
  r.status = file->Open();
  if (r.status) r.outcome = std::move(file);
  return r;
}

}  // namespace

// Reads the source twice. The first pass checks everything and lets the user be asked before a
// writer exists; the second stages the records. Commit comes only after the second pass has been
// shown to have read the same bytes as the first.
Result<CsvImportCount> ImportCsvRecords(const CsvImportRequest& q) {
  Result<CsvImportCount> result;
  auto refuse = [&result](Status s) {
    result.status = std::move(s);
    return result;
  };
  if (q.matches.empty()) return refuse(Status::Error(kCsvNeedMatchesText));
  // The number of leading records that are names rather than data, taken off the record count and
  // skipped in both passes.
  const int64_t first = q.header ? 1 : 0;
  // Counting needs a full conversion of every record, so it is done only when there is someone to
  // ask and an encoding that can hold unmappable characters at all.
  const bool ask = q.accept_unmappable && IsUnicode(q.encoding);
  // First pass: every record read and checked, and the "?" counted, before
  // anything is asked or written.
  CsvFile scan;
  // Kept apart from the result's own counts; sharing them would count each "?" twice, once for
  // each pass.
  CsvImportCount before;
  const ItemRecord& blank = q.library.blank_record();
  ItemRecord record;
  const CsvConvertOptions options{q.encoding, q.own_file};
  CsvFile::Visit count_unmappable = [&](const CsvReader& r, int64_t index) {
    if (index >= first) ConvertCsvRecord(r, q.matches, options, blank, record, before);
  };
  Result<std::unique_ptr<CsvSource>> pass = OpenPass(q);
  if (!pass.status) return refuse(std::move(pass.status));
  std::optional<PassTrace> seen;
  {
    // The file as it stood when the first pass opened it: any change after that shows at the end.
    const std::optional<CsvFileStamp> opened = pass.outcome->Stamp();
    // The enclosing block ends this wrapper before `pass` is given a new source, as the wrapper
    // refers to the old one.
    TracedSource traced(*pass.outcome);
    if (Status s = scan.Scan(traced, q.encoding, q.chunk_size, ask ? count_unmappable : nullptr, q.first_line); !s)
      return refuse(std::move(s));
    seen = traced.Trace();
    // The trace carries the stamp from the end of the pass. Putting the one from its opening in
    // its place makes a change during the first pass show in the final comparison.
    if (seen) seen->stamp = opened;
  }
  // Without a digest there is nothing to hold the second pass against, so the import stops here.
  if (!seen) return refuse(Status::Error(kCsvChangedText));
  // A file with nothing but its names gives 0 and is refused below as holding nothing to import.
  const int64_t total = scan.record_count() - first;
  if (total <= 0) return refuse(Status::Error(kImportNothingText));
  if (total > kSortLimit) return refuse(Status::Error(CsvTooManyText(total)));
  if (scan.ragged_records() > 0 && !q.accept_ragged) return refuse(Status::Error(CsvRaggedRefusal(scan)));
  if (ask && before.unmappable > 0 && !q.accept_unmappable(before.unmappable)) return refuse(Status::Told());

  // Second pass: each record staged as it is read.
  pass = OpenPass(q);
  if (!pass.status) return refuse(std::move(pass.status));
  TracedSource traced(*pass.outcome);
  CsvReader reader(traced, q.encoding, q.chunk_size);
  reader.set_exact_quoted(q.own_file);
  ImportWriter writer(q.library, q.progress, q.ops);
  if (Status s = writer.Begin(kImportingCaption, static_cast<int32_t>(total)); !s) return refuse(std::move(s));
  // The file the first pass checked is the file imported: the same records,
  // none ragged that was not before, and at the end the same file, size,
  // time and bytes. The lines above the first record are passed over.
  const size_t fields = static_cast<size_t>(scan.field_count());
  for (int64_t index = 0;;) {
    Result<bool> next = reader.Next();
    if (!next.status) return refuse(std::move(next.status));
    if (!next.outcome) break;
    if (reader.line() < q.first_line) continue;
    // When ragged records were accepted, differing counts are expected and pass here; a changed
    // file is then left to the trace to catch.
    if (!q.accept_ragged && reader.field_count() != fields) return refuse(Status::Error(kCsvChangedText));
    // With a header, `first` is 1: the names are skipped and index becomes 1, then the first data
    // record makes it 2, so `index - first` below is the number of data records so far.
    if (index++ < first) continue;
    // Stops as soon as there is one record more than the first pass counted, instead of staging
    // all of a file that has grown.
    if (index - first > total) return refuse(Status::Error(kCsvChangedText));
    ConvertCsvRecord(reader, q.matches, options, blank, record, result.outcome);
    if (Status s = writer.Put(record); !s) return refuse(std::move(s));
  }
  // Catches fewer records and any difference in stamp, length or digest. `seen` is known to be
  // set, so a failed digest in this pass also compares as unequal.
  if (writer.count() != total || traced.Trace() != seen) return refuse(Status::Error(kCsvChangedText));
  result.status = writer.Commit();
  if (!result.status) return result;
  result.outcome.imported = writer.count();
  std::vector<bool> taken(static_cast<size_t>(scan.field_count()) + 1, false);
  for (const CsvMatch& m : q.matches) {
    // Matches come from the caller, so the range is tested before one is used as an index.
    if (m.data_field >= 1 && m.data_field <= scan.field_count()) taken[static_cast<size_t>(m.data_field)] = true;
    if (m.target == CsvTarget::PersonalRating) result.outcome.rating_scale = m.scale;
  }
  // Data fields nobody matched are listed for the report: by their name in quotes when the first
  // record holds names, otherwise as "field 3".
  for (int32_t k = 1; k <= scan.field_count(); ++k)
    if (!taken[static_cast<size_t>(k)])
      result.outcome.left_out.push_back(
          q.header ? "\"" + AnsiText(scan.FirstField(static_cast<size_t>(k - 1)), q.encoding) + "\""
                   : "field " + std::to_string(k));
  return result;
}

std::string CsvImportReport(const CsvImportCount& count, const Settings& settings) {
  std::string text = std::string(kCsvCompleteText) + "\r\n\r\n" + std::to_string(count.imported) +
                     (count.imported == 1 ? " record was imported." : " records were imported.");
  if (count.rating_scale != CsvScale::None) {
    std::string scaled = CsvScaleText(count.rating_scale);
    // The scale text begins with a small letter for use within a sentence; here it opens one.
    scaled[0] = 'R';
    text += "  " + scaled + ".";
  }
  if (count.grouped > 0)
    text += "  " + std::to_string(count.grouped) +
            (count.grouped == 1 ? " number was written with thousands separators and was"
                                : " numbers were written with thousands separators and were") +
            " read whole.";
  const bool one = count.limited == 1;
  // No limited value outside the ratings and quantities, so the short sentence with the one 16-bit
  // range is enough. The other branch gives both ranges.
  if (count.limited > 0 && count.limited_values == 0)
    text += "  " + std::to_string(count.limited) + (one ? " rating or quantity lay" : " ratings or quantities lay") +
            " outside -32768 to 32767 and " + (one ? "was" : "were") + " limited to that range.";
  else if (count.limited > 0)
    text += "  " + std::to_string(count.limited) +
            (one ? " number lay outside what its field can hold" : " numbers lay outside what their fields can hold") +
            " (-32768 to 32767 for ratings and quantities, -1.79769313486231E+308 to 1.79769313486231E+308 for "
            "values) and " +
            (one ? "was" : "were") + " limited to that range.";
  if (count.unmappable > 0)
    text += "  " + std::to_string(count.unmappable) + (count.unmappable == 1 ? " character has" : " characters have") +
            " no Windows-1252 form and " + (count.unmappable == 1 ? "was" : "were") + " stored as \"?\".";
  std::string cuts;
  // `count.cut` is indexed by target, so the cuts are listed in the order of CsvTarget, each with
  // how many values were cut and the width they were cut to.
  for (int t = 0; t < kCsvTargetCount; ++t) {
    const int32_t n = count.cut[static_cast<size_t>(t)];
    if (n == 0) continue;
    const auto target = static_cast<CsvTarget>(t);
    cuts += (cuts.empty() ? "" : ", ") + CsvTargetCaption(settings, target) + " " + std::to_string(n) + " (to " +
            std::to_string(FieldWidth(FieldOf(target))) + ")";
  }
  if (!cuts.empty()) text += "  Values cut to the width of their field: " + cuts + ".";
  if (!count.left_out.empty()) {
    text += "  Not imported (no match): ";
    for (size_t i = 0; i < count.left_out.size(); ++i) text += (i == 0 ? "" : ", ") + count.left_out[i];
    text += ".";
  }
  return text;
}

std::string CsvUnmappableQuestion(int32_t unmappable) {
  return std::to_string(unmappable) + (unmappable == 1 ? " character" : " characters") +
         " of the matched fields cannot be stored in a library (they have no Windows-1252 form) and would "
         "become \"?\".  Import anyway?";
}

// Goes from the cheapest test to the dearest and puts questions to the user only after every
// refusal has been ruled out. `file` is fit for use only when the answer is Ready.
CsvOpenOutcome OpenCsvForImport(const fs::path& path, const Library& library, Prompts& prompts, CsvFile& file) {
  if (!HasExtensionNoCase(path, {".TXT", ".CSV"})) {
    prompts.inform(kCsvNotCsvNameText, Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  if (!ImportFileExists(path)) {
    prompts.inform(kImportFileMissingText, Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  // Reads the whole file, finding out its encoding. If names are then found lower down, the second
  // reading goes into a separate object, so this one stays in force should that reading fail.
  if (Status s = file.Read(path); !s) {
    prompts.inform(s.message(), Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  // Field names below a title and a blank line: the file is read from them,
  // so the lines above neither count as records nor as ragged ones.
  if (const std::optional<int64_t> names = ProposeCsvHeaderLineOf(path, file.detected(), Settings()))
    if (CsvFile below; below.Read(path, std::nullopt, kCsvChunkSize, nullptr, *names)) file = std::move(below);
  // Too many even when line 1 turns out to name the fields.
  if (file.record_count() - 1 > kSortLimit) {
    // One record over the limit is let through by the test above, because the first may turn out
    // to be the names; ImportCsvRecords makes the exact check once that is settled.
    prompts.inform(CsvTooManyText(file.record_count()), Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  if (file.ragged_records() > 0 && prompts.message(CsvRaggedQuestion(file), Icon::Exclamation, Buttons::YesNoDefaultNo,
                                                   kConfirmTitle) != Answer::Yes)
    return CsvOpenOutcome::Declined;
  // Asked last, so nobody has to confirm an overwrite for a file that would then be refused.
  if (!ConfirmImportOverwrite(library, prompts)) return CsvOpenOutcome::Declined;
  return CsvOpenOutcome::Ready;
}

}  // namespace vantrel
