// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search_criteria.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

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
constexpr int kFirstSingleField = EntryIndex(SearchBy::Title);
static_assert(kFirstSingleField + std::size(kSearchByFields) == kSearchByCount);

const SearchByField* SingleField(SearchBy by) {
  const int s = EntryIndex(by);
  if (s < kFirstSingleField || s >= kSearchByCount) return nullptr;
  return &kSearchByFields[s - kFirstSingleField];
}

// ALL FIELDS joins these, in this order.
constexpr ItemField kAllFieldsJoin[] = {
    ItemField::Title, ItemField::Artist,     ItemField::Dated,          ItemField::Personal_Rating,
    ItemField::Notes, ItemField::Media_Type, ItemField::On_Loan_To,     ItemField::Catalog_Number,
    ItemField::Rated, ItemField::Location,   ItemField::Times_Borrowed, ItemField::Category,
};

// The field text is built into a fixed buffer with room for ALL FIELDS at
// their widest (every text field whole, both numbers at their longest) and for
// the 16-byte steps of the upper-casing.
constexpr size_t kAllFieldsMax = 50 + 100 + 10 + 6 + 1000 + 20 + 30 + 15 + 5 + 20 + 11 + 30;
constexpr size_t kFieldTextRoom = kAllFieldsMax + 64;

// Writes " 12" or "-12" at `out`; returns the end.
char* PutNumber(char* out, int64_t v) {
  if (v >= 0) *out++ = ' ';
  return std::to_chars(out, out + 24, v).ptr;
}

// Writes the field's text at `out`, upper-cased when `upper` (the compared
// text), as stored otherwise (for the case-blind text search); returns the end.
template <typename Fields>
char* PutField(char* out, const Fields& r, ItemField field, bool trim_left, bool upper) {
  switch (KindOf(field)) {
    case FieldKind::Text: {
      std::string_view text = TrimRight(r.text(field));
      if (trim_left) text = TrimLeft(text);
      if (!upper) return static_cast<char*>(std::memcpy(out, text.data(), text.size())) + text.size();
      return AnsiUpperCopy(out, text.data(), text.size());
    }
    case FieldKind::Integer:
    case FieldKind::Long: return PutNumber(out, r.integer(field));
    case FieldKind::Double: {
      // A Double's text may hold an exponent, which compares in upper case.
      const std::string t = NumberText(r.number(field));
      return AnsiUpperCopy(out, t.data(), t.size());
    }
  }
  return out;
}

// Builds F into `buf` (kFieldTextRoom bytes) and returns it as a view of it.
// Without `upper` the bytes are F's before upper-casing (trimming is the same
// either way: only a blank upper-cases to a blank).
template <typename Fields>
std::string_view BuildFieldText(const Fields& r, SearchBy s, char* buf, bool upper = true) {
  char* end = buf;
  if (s == SearchBy::AllFields) {
    for (ItemField field : kAllFieldsJoin) end = PutField(end, r, field, false, upper);
  } else if (const SearchByField* f = SingleField(s)) {
    end = PutField(end, r, f->field, true, upper);
  }
  return Trim(std::string_view(buf, static_cast<size_t>(end - buf)));
}

// The record's bytes holding the text fields ALL FIELDS joins: Title to
// On_Loan_To, Catalog_Number to Category (two runs rather than five: the few
// other bytes within them only let a record through to the full test).
constexpr CriteriaMatcher::Span kAllFieldsTextSpans[] = {
    {item_offset::Title, item_offset::Loaned_On},
    {item_offset::Catalog_Number, ItemRecord::kSize},
};

constexpr bool EveryJoinedTextInSpans() {
  for (ItemField f : kAllFieldsJoin) {
    if (KindOf(f) != FieldKind::Text) continue;
    bool in = false;
    for (CriteriaMatcher::Span s : kAllFieldsTextSpans)
      in = in || (FieldInfo(f).offset >= s.from && FieldInfo(f).offset + FieldWidth(f) <= s.to);
    if (!in) return false;
  }
  return true;
}
static_assert(EveryJoinedTextInSpans());

// ALL FIELDS' text fields, narrowest first, for the search within each field's
// stored bytes (the notes last).
constexpr ItemField kAllFieldsInPlace[] = {
    ItemField::Rated,      ItemField::Dated,    ItemField::Catalog_Number, ItemField::Media_Type, ItemField::Location,
    ItemField::On_Loan_To, ItemField::Category, ItemField::Title,          ItemField::Artist,     ItemField::Notes,
};

constexpr bool InPlaceFieldsAreTheJoinedTexts() {
  size_t texts = 0;
  for (ItemField f : kAllFieldsJoin) {
    if (KindOf(f) != FieldKind::Text) continue;
    ++texts;
    bool listed = false;
    for (ItemField g : kAllFieldsInPlace) listed = listed || g == f;
    if (!listed) return false;
  }
  return texts == std::size(kAllFieldsInPlace);
}
static_assert(InPlaceFieldsAreTheJoinedTexts());

// How common a key byte is likely to be in catalogue text, lower is rarer:
// the quick refusal looks for the rarest byte of the key.
int Commonness(unsigned char c) {
  static constexpr char kByFrequency[] = "ETAOINSHRDLCUMWFGYPBVKJXQZ";  // English, commonest first
  if (c >= 0x80) return 0;
  if (const char* at = std::strchr(kByFrequency, c); at && c != 0) return 60 - static_cast<int>(at - kByFrequency);
  if (c >= '0' && c <= '9') return 40;
  return 20;  // punctuation
}

bool IsNumericLock(LockType t) {
  return t == LockType::GreaterThan || t == LockType::LessThan || t == LockType::EqualTo;
}

bool CompareNumbers(double f, double k, LockType t) {
  switch (t) {
    case LockType::GreaterThan: return f > k;
    case LockType::LessThan: return f < k;
    case LockType::EqualTo: return f == k;
    default: return false;
  }
}

bool MatchText(std::string_view F, std::string_view K, LockType t) {
  if (t == LockType::TextAnywhere) return F.find(K) != std::string_view::npos;
  if (t == LockType::TextStartsWith) return F.substr(0, K.size()) == K;
  return false;
}

}  // namespace

std::vector<SearchByEntry> SearchByEntries(const Settings& settings) {
  std::vector<SearchByEntry> entries{{SearchBy::NoCriteria, " NO CRITERIA (ALL Records)"},
                                     {SearchBy::AllFields, " ****** ALL FIELDS ******"}};
  for (const SearchByField& f : kSearchByFields) {
    const SearchBy s = SearchByAt(static_cast<int>(entries.size()));
    if (HiddenBySettings(settings, f.field)) entries.push_back({s, kNotApplicableEntry, false});
    else if (f.entry) entries.push_back({s, f.entry});
    else if (f.field == ItemField::Title)
      entries.push_back({s, " " + std::string(Trim(settings.TitleCaption.stored()))});
    else entries.push_back({s, " " + std::string(Trim(settings.ArtistCaption.stored()))});
  }
  return entries;
}

std::vector<std::string> LockTypeEntries() {
  return {"TEXT (anywhere within)", "TEXT (must start with)", "Numeric values Greater Than", "Numeric values Less Than",
          "Numeric values Equal to"};
}

std::string CriteriaFieldText(const ItemRecord& record, SearchBy s) {
  std::array<char, kFieldTextRoom> buf;
  return std::string(BuildFieldText(DecodedFields{record}, s, buf.data()));
}

std::string LockOnKey(std::string_view lock_on) { return AnsiUpper(TrimRight(lock_on)); }

bool MatchesCriteria(std::string_view F, std::string_view K, LockType t, SearchBy s) {
  if (s == SearchBy::ItemsOnLoan && K == kAnyoneKey) return !F.empty();
  if (IsNumericLock(t)) return CompareNumbers(NumericValue(F), NumericValue(K), t);
  return MatchText(F, K, t);
}

CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria)
    : s_(criteria.search_by),
      t_(criteria.lock_type),
      key_(LockOnKey(criteria.lock_on)),
      key_value_(NumericValue(key_)),
      anyone_(s_ == SearchBy::ItemsOnLoan && key_ == kAnyoneKey),
      buf_(new char[kFieldTextRoom]) {
  if (anyone_ || (t_ != LockType::TextAnywhere && t_ != LockType::TextStartsWith)) return;
  if (t_ == LockType::TextAnywhere && !key_.empty() && key_[0] != ' ') {
    if (s_ == SearchBy::AllFields) {
      in_place_ = static_cast<int>(std::size(kAllFieldsInPlace));
      std::copy(std::begin(kAllFieldsInPlace), std::end(kAllFieldsInPlace), in_place_order_);
    } else if (const SearchByField* f = SingleField(s_); f && KindOf(f->field) == FieldKind::Text) {
      in_place_ = 1;
      in_place_order_[0] = f->field;
    }
  }
  // Every byte of F comes from the stored bytes of the fields compared, but for
  // the digits, blanks and minus signs of ALL FIELDS' two whole numbers; a key
  // byte other than those must be there, in either case, for a match.
  RareByte r;
  bool numbers_joined = false;
  if (s_ == SearchBy::AllFields) {
    for (Span span : kAllFieldsTextSpans) r.span[r.spans++] = span;
    numbers_joined = true;
  } else if (const SearchByField* f = SingleField(s_); f && KindOf(f->field) == FieldKind::Text) {
    const auto from = static_cast<uint16_t>(FieldInfo(f->field).offset);
    r.span[r.spans++] = {from, static_cast<uint16_t>(from + FieldWidth(f->field))};
  } else {
    return;  // a number's text: nothing stored to look in
  }
  // The two rarest distinct key bytes, both of which must be there.
  for (RareByte::Byte& pick : r.bytes) {
    bool found = false;
    for (char c : key_) {
      const auto b = static_cast<unsigned char>(c);
      if (b == ' ' || (numbers_joined && (b == '-' || (b >= '0' && b <= '9')))) continue;
      if (r.count > 0 && c == r.bytes[0].upper) continue;
      if (!found || Commonness(b) < Commonness(static_cast<unsigned char>(pick.upper))) pick.upper = c;
      found = true;
    }
    if (!found) break;
    pick.twin = AnsiLowerTwin(pick.upper);
    ++r.count;
  }
  if (r.count > 0) rare_ = r;
}

CriteriaMatcher::~CriteriaMatcher() = default;

template <typename Fields>
bool CriteriaMatcher::Matches(const Fields& r) {
  if (s_ == SearchBy::NoCriteria) return true;
  if (anyone_) return BlankTrimmedLength(r.text(ItemField::On_Loan_To).data(), FieldWidth(ItemField::On_Loan_To)) != 0;
  if (IsNumericLock(t_)) {
    // Whole-number fields compare as themselves: their text reads back exactly.
    if (const SearchByField* f = SingleField(s_);
        f && (KindOf(f->field) == FieldKind::Integer || KindOf(f->field) == FieldKind::Long))
      return CompareNumbers(static_cast<double>(r.integer(f->field)), key_value_, t_);
    return CompareNumbers(NumericValue(BuildFieldText(r, s_, buf_.get())), key_value_, t_);
  }
  // The text locks compare F as stored against the upper-case key, byte for
  // byte as if F were upper-cased first.
  const std::string_view F = BuildFieldText(r, s_, buf_.get(), false);
  if (t_ == LockType::TextAnywhere) return AnsiContainsNoCase(F, key_);
  if (t_ == LockType::TextStartsWith) return AnsiStartsWithNoCase(F, key_);
  return false;
}

bool CriteriaMatcher::matches(const ItemRecord& record) { return Matches(DecodedFields{record}); }

bool CriteriaMatcher::matches_stored(const uint8_t* bytes) {
  // Where nearly every record holds the bytes, the look costs more than it saves.
  if (rare_.count > 0 && ++rare_.tried == RareByte::kTrial && rare_.passed > RareByte::kTrial * 3 / 4) rare_.count = 0;
  for (int k = 0; k < rare_.count; ++k) {
    const RareByte::Byte& b = rare_.bytes[k];
    bool seen = false;
    for (int i = 0; i < rare_.spans && !seen; ++i) {
      const uint8_t* p = bytes + rare_.span[i].from;
      const size_t n = rare_.span[i].to - rare_.span[i].from;
      seen = std::memchr(p, static_cast<unsigned char>(b.upper), n) ||
             (b.twin != b.upper && std::memchr(p, static_cast<unsigned char>(b.twin), n));
    }
    if (!seen) return false;
  }
  if (rare_.count > 0) ++rare_.passed;
  if (in_place_ > 0) {
    // A key that starts and ends with a non-blank, found within one field's
    // stored bytes, lies within that field's trimmed text and so within F.
    for (int i = 0; i < in_place_; ++i) {
      const ItemFieldInfo& f = FieldInfo(in_place_order_[i]);
      if (AnsiContainsNoCase({reinterpret_cast<const char*>(bytes) + f.offset, f.width}, key_)) return true;
    }
    // F of one field is within its stored bytes: nothing there, nothing in F.
    if (s_ != SearchBy::AllFields) return false;
  }
  return Matches(StoredFields{bytes});
}

bool RecordMatches(const ItemRecord& record, const SearchCriteria& criteria) {
  if (criteria.search_by == SearchBy::NoCriteria) return true;
  CriteriaMatcher m(criteria);
  return m.matches(record);
}

Result<int32_t> FindNextMatch(Library& library, int32_t from, int direction, const SearchCriteria& criteria) {
  CriteriaMatcher matcher(criteria);
  const int32_t last = library.record_count();
  const int32_t step = direction < 0 ? -1 : 1;
  LibraryScan scan(library);
  const int32_t through = step > 0 ? last : 1;
  for (int64_t r = static_cast<int64_t>(from) + step; r >= 1 && r <= last; r += step) {
    const uint8_t* bytes = nullptr;
    ReadResult got = scan.Raw(static_cast<int32_t>(r), through, bytes);
    if (got == ReadResult::Error) return {0, library.ReadFailure()};
    if (got == ReadResult::EndOfFile) {
      // Past the end of a short file there is nothing more ahead; going back,
      // the records below may still be there.
      if (step > 0) return {0, Status::Ok()};
      continue;
    }
    if (matcher.matches_stored(bytes)) return {static_cast<int32_t>(r), Status::Ok()};
  }
  return {0, Status::Ok()};
}

LockOnChoices LockOnChoicesFor(SearchBy s, int current_year, const PickLists& lists) {
  LockOnChoices c;
  switch (s) {
    case SearchBy::Dated:
      for (int y = current_year; y >= current_year - 50; --y) c.items.push_back(std::to_string(y));
      break;
    case SearchBy::MediaType: c.items = lists.media_types; break;
    case SearchBy::ItemsOnLoan:
      c.text = kAnyoneKey;
      c.set_text = true;
      break;
    case SearchBy::Category: c.items = lists.categories; break;
    case SearchBy::PersonalRating:
      for (int r = 10; r >= 0; --r) c.items.push_back(std::to_string(r));
      c.text = "10";
      c.set_text = true;
      break;
    case SearchBy::Rated: c.items = lists.rated; break;
    default: break;
  }
  return c;
}

const std::vector<QuickListPreset>& QuickListPresets() {
  using namespace quick_lists;
  static const std::vector<QuickListPreset> presets = {
      kOnLoan,
      kRated10,
      kRated9Up,
      kRated8Up,
      kG,
      kPG,
      kPG13OrLighter,
      kR,
      kNC17,
      kAdult,
      kWorthUnder10,
      kWorthUnder20,
      kWorthUnder50,
      kWorthUnder100,
      kWorthOver10,
      kWorthOver20,
      kWorthOver50,
      kWorthOver100,
  };
  return presets;
}

}  // namespace vantrel
