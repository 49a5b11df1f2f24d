/*
 * Decides which records meet the search criteria, and supplies the choices and quick list presets
 * from which criteria are made. A record is reduced to one upper-case text, F, taken from the
 * field that the Search By number s selects, and F is compared with the key K under lock type t.
 * CriteriaMatcher prepares the key once and reuses one buffer, so it suits long runs;
 * FindNextMatch drives it over a LibraryScan. MatchesCriteria makes the comparison on an F and K
 * already built. Both sides must be in upper case, since the comparison itself is case-sensitive.
 */
#include "mainwin/search_criteria.h"

#include <array>
#include <cstring>
#include <iterator>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

// Upper case by table: the list builder runs this over every byte of up to
// 32,000 records.
const std::array<char, 256>& UpperTable() {
  // Built on the first call and only read afterwards.
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = AnsiUpperChar(static_cast<char>(i));
    return t;
  }();
  return table;
}

// Grows `out` once and writes straight into it. `text` must not be a view into `out`, because the
// resize may move the buffer. The cast to unsigned char matters for accented letters, whose bytes
// can be negative as char and would index before the table.
void AppendUpper(std::string& out, std::string_view text) {
  const auto& up = UpperTable();
  size_t at = out.size();
  out.resize(at + text.size());
  char* dst = out.data() + at;
  for (char c : text) *dst++ = up[static_cast<unsigned char>(c)];
}

// One Search By choice: the field it compares and its caption in the list.
struct SearchByField {
  ItemField field;
  const char* entry;  // null where the settings give it
};

// Search By entries 2..14 in entry order: the one field each compares.
constexpr SearchByField kSearchByFields[] = {
    {ItemField::Title, nullptr},
    {ItemField::Artist, nullptr},
    {ItemField::Dated, " Dated"},
    {ItemField::Notes, " Notes"},
    {ItemField::Media_Type, " Media Type"},
    {ItemField::On_Loan_To, " Items on Loan"},
    {ItemField::Catalog_Number, " Catalog Number"},
    {ItemField::Location, " Location"},
    {ItemField::Times_Borrowed, " Times Borrowed"},
    {ItemField::Category, " Category"},
    {ItemField::Value, " Value"},
    {ItemField::Personal_Rating, " Personal Rating"},
    {ItemField::Rated, " Rated"},
};
// A row's place in the table is its Search By number less this one, so rows must stay in the order
// of the search_by constants. The assertion below catches a missing or extra row, but not two rows
// exchanged.
constexpr int kFirstSingleField = search_by::Title;
static_assert(kFirstSingleField + std::size(kSearchByFields) == search_by::kCount);

// Null for NO CRITERIA, ALL FIELDS and numbers out of range, none of which stands for a single
// field.
const SearchByField* SingleField(int s) {
  if (s < kFirstSingleField || s >= search_by::kCount) return nullptr;
  return &kSearchByFields[s - kFirstSingleField];
}

// ALL FIELDS joins these, in this order.
constexpr ItemField kAllFieldsJoin[] = {
    ItemField::Title,          ItemField::Artist,   ItemField::Dated,          ItemField::Personal_Rating,
    ItemField::Notes,          ItemField::Media_Type, ItemField::On_Loan_To,   ItemField::Catalog_Number,
    ItemField::Rated,          ItemField::Location, ItemField::Times_Borrowed, ItemField::Category,
};

// A number field's text (upper case for a Double's exponent); a text field
// without its trailing blanks.
void AppendField(std::string& out, const ItemRecord& r, ItemField field, bool trim_left) {
  // Nothing is put between joined fields: a title "ABC" followed by an artist "DEF" gives
  // "ABCDEF". With trim_left false, as for ALL FIELDS, a text keeps its leading blanks, which then
  // separate it from the field before.
  switch (KindOf(field)) {
    case FieldKind::Text: {
      std::string_view text = TrimRight(Text(r, field));
      AppendUpper(out, trim_left ? TrimLeft(text) : text);
      break;
    }
    case FieldKind::Integer:
    case FieldKind::Long: out += NumberText(IntegerValue(r, field)); break;
    case FieldKind::Double: AppendUpper(out, NumberText(NumberValue(r, field))); break;
  }
}

// Builds F into `out` (cleared first) and returns it as a view of `out`.
std::string_view BuildFieldText(const ItemRecord& r, int s, std::string& out) {
  // The returned view points into `out` and holds only until `out` is next changed. An s that
  // selects no field gives an empty text.
  out.clear();
  if (s == search_by::AllFields) {
    for (ItemField field : kAllFieldsJoin) AppendField(out, r, field, false);
  } else if (const SearchByField* f = SingleField(s)) {
    AppendField(out, r, f->field, true);
  }
  return Trim(out);
}

// Relies on the three numeric lock types having consecutive values with GreaterThan first and
// EqualTo last.
bool IsNumericLock(int t) { return t >= lock_type::GreaterThan && t <= lock_type::EqualTo; }

bool CompareNumbers(double f, double k, int t) {
  switch (t) {
    case lock_type::GreaterThan: return f > k;
    case lock_type::LessThan: return f < k;
    case lock_type::EqualTo: return f == k;
    default: return false;
  }
}

// An empty key matches every text under both lock types. substr stops at the end of F, so an F
// shorter than the key simply compares unequal.
bool MatchText(std::string_view F, std::string_view K, int t) {
  if (t == lock_type::TextAnywhere) return F.find(K) != std::string_view::npos;
  if (t == lock_type::TextStartsWith) return F.substr(0, K.size()) == K;
  return false;
}

}  // namespace

// An entry's position in the list is its Search By number. A field hidden by the settings
// therefore keeps its row, with the not-applicable text, so that later entries do not move up.
std::vector<std::string> SearchByEntries(const Settings& settings) {
  std::vector<std::string> entries{" NO CRITERIA (ALL Records)", " ****** ALL FIELDS ******"};
  for (const SearchByField& f : kSearchByFields) {
    if (HiddenBySettings(settings, f.field)) entries.push_back(kNotApplicableEntry);
    else if (f.entry) entries.push_back(f.entry);
    else if (f.field == ItemField::Title) entries.push_back(" " + std::string(Trim(settings.TitleCaption.stored())));
    else entries.push_back(" " + std::string(Trim(settings.ArtistCaption.stored())));
  }
  return entries;
}

std::vector<std::string> LockTypeEntries() {
  return {"TEXT (anywhere within)", "TEXT (must start with)", "Numeric values Greater Than",
          "Numeric values Less Than", "Numeric values Equal to"};
}

std::string CriteriaFieldText(const ItemRecord& record, int s) {
  // The buffer ends with this call, so the text is returned as a copy and not as a view.
  std::string buf;
  return std::string(BuildFieldText(record, s, buf));
}

// Only trailing blanks are removed. A leading blank counts: " war" becomes " WAR", which is found
// within "STAR WARS" but not in "WARS".
std::string LockOnKey(std::string_view lock_on) { return AnsiUpper(TrimRight(lock_on)); }

bool MatchesCriteria(std::string_view F, std::string_view K, int t, int s) {
  // Has to come before the comparisons, or the word would be searched for as the name of a
  // borrower.
  if (s == search_by::ItemsOnLoan && K == kAnyoneKey) return !F.empty();
  if (IsNumericLock(t)) return CompareNumbers(NumericValue(F), NumericValue(K), t);
  return MatchText(F, K, t);
}

// key_value_ and anyone_ are worked out from key_ and s_, so the class has to declare those two
// first: members are initialised in the order of declaration, not in the order written here.
CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria)
    : s_(criteria.search_by),
      t_(criteria.lock_type),
      key_(LockOnKey(criteria.lock_on)),
      key_value_(NumericValue(key_)),
      anyone_(s_ == search_by::ItemsOnLoan && key_ == kAnyoneKey) {
  buf_.reserve(1400);
}

// The view points into buf_, which the next call overwrites. For the same reason one matcher
// cannot serve two threads at once.
std::string_view CriteriaMatcher::FieldText(const ItemRecord& record) {
  return BuildFieldText(record, s_, buf_);
}

// The tests run from cheapest to dearest, and the field's text is built only when nothing simpler
// decides. For ANYONE the record's own OnLoan() is asked, where MatchesCriteria, having only
// texts, checks that F is not empty.
bool CriteriaMatcher::matches(const ItemRecord& record) {
  if (s_ == search_by::NoCriteria) return true;
  if (anyone_) return record.OnLoan();
  if (IsNumericLock(t_)) {
    // Whole-number fields compare as themselves: their text reads back exactly.
    if (const SearchByField* f = SingleField(s_); f && (KindOf(f->field) == FieldKind::Integer ||
                                                        KindOf(f->field) == FieldKind::Long))
      return CompareNumbers(static_cast<double>(IntegerValue(record, f->field)), key_value_, t_);
    return CompareNumbers(NumericValue(FieldText(record)), key_value_, t_);
  }
  return MatchText(FieldText(record), key_, t_);
}

// For a single record. In a loop, keep one CriteriaMatcher instead, since this prepares the key
// and buffer on every call.
bool RecordMatches(const ItemRecord& record, const SearchCriteria& criteria) {
  if (criteria.search_by == search_by::NoCriteria) return true;
  CriteriaMatcher m(criteria);
  return m.matches(record);
}

// Searches from the record next to `from` to the end of the library in that direction, without
// wrapping round; `from` itself is not tested. Starting forward from 0 therefore includes record
// 1. A result of 0 with an Ok status means no match, and 0 with an error means a read failed. A
// direction of 0 counts as forward.
Result<int32_t> FindNextMatch(Library& library, int32_t from, int direction, const SearchCriteria& criteria) {
  CriteriaMatcher matcher(criteria);
  const int32_t last = library.record_count();
  const int32_t step = direction < 0 ? -1 : 1;
  ItemRecord record;
  LibraryScan scan(library);
  const int32_t through = step > 0 ? last : 1;
  // The counter is 64 bits wide so that stepping past the largest 32-bit record number cannot
  // overflow.
  for (int64_t r = static_cast<int64_t>(from) + step; r >= 1 && r <= last; r += step) {
    ReadResult got = scan.Read(static_cast<int32_t>(r), through, record);
    if (got == ReadResult::Error) return {0, library.ReadFailure()};
    if (got == ReadResult::EndOfFile) {
      // Past the end of a short file there is nothing more ahead; going back,
      // the records below may still be there.
      if (step > 0) return {0, Status::Ok()};
      continue;
    }
    if (matcher.matches(record)) return {static_cast<int32_t>(r), Status::Ok()};
  }
  return {0, Status::Ok()};
}

// Gives what the Lock On box offers for a Search By choice. set_text is raised only where `text`
// holds a value to start with; other choices bring just a list, or nothing at all.
LockOnChoices LockOnChoicesFor(int s, int current_year, const PickLists& lists) {
  LockOnChoices c;
  switch (s) {
    case search_by::Dated:
      // Both ends are included, so there are 51 years: 2000 down to 1950 when the current year is
      // 2000.
      for (int y = current_year; y >= current_year - 50; --y) c.items.push_back(std::to_string(y));
      break;
    case search_by::MediaType: c.items = lists.media_types; break;
    case search_by::ItemsOnLoan:
      c.text = kAnyoneKey;
      c.set_text = true;
      break;
    case search_by::Category: c.items = lists.categories; break;
    case search_by::PersonalRating:
      for (int r = 10; r >= 0; --r) c.items.push_back(std::to_string(r));
      c.text = "10";
      c.set_text = true;
      break;
    case search_by::Rated: c.items = lists.rated; break;
    default: break;
  }
  return c;
}

const std::vector<QuickListPreset>& QuickListPresets() {
  using namespace search_by;
  using namespace lock_type;
  // Ratings are whole numbers, so "9 or above" is written as greater than 8. The rated lists
  // depend on the lock type: "G" anywhere finds G, PG and PG-13, "PG" at the start finds PG and
  // PG-13, and "X" at the start also finds XXX. The worth limits are strict, so an item worth
  // exactly 10 is in neither the under 10 nor the over 10 list.
  static const std::vector<QuickListPreset> presets = {
      {"rqlbar", ItemsOnLoan, TextAnywhere, "ANYONE"},
      {"rqp1bar", PersonalRating, EqualTo, "10"},
      {"rqp9bar", PersonalRating, GreaterThan, "8"},
      {"rqp8bar", PersonalRating, GreaterThan, "7"},
      {"rqigbar", Rated, TextStartsWith, "G"},
      {"rqipgbar", Rated, TextStartsWith, "PG"},
      {"rqilightbar", Rated, TextAnywhere, "G"},
      {"rqirbar", Rated, TextStartsWith, "R"},
      {"rqinbar", Rated, TextStartsWith, "NC-17"},
      {"rqixbar", Rated, TextStartsWith, "X"},
      {"rqwl10bar", Value, LessThan, "10"},
      {"rqwl20bar", Value, LessThan, "20"},
      {"rqwl50bar", Value, LessThan, "50"},
      {"rqwl100bar", Value, LessThan, "100"},
      {"rqwm10bar", Value, GreaterThan, "10"},
      {"rqwm20bar", Value, GreaterThan, "20"},
      {"rqwm50bar", Value, GreaterThan, "50"},
      {"rqwm100bar", Value, GreaterThan, "100"},
  };
  return presets;
}

}  // namespace vantrel
