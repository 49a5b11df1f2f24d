// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search criteria (Search By, Lock Type, Lock On) and the match test shared by
// the main window's PREV/NEXT LOCK, the list builder and the search within a list.
// Texts here are Windows-1252 bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/item_fields.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/pick_lists.h"
#include "storage/settings.h"

namespace vantrel {

// Search By choices. The numbers are the positions of the main window's Search By
// entries, so a combo index converts to and from them as it stands.
enum class SearchBy : int {
  NoCriteria = 0,
  AllFields = 1,
  Title = 2,
  Artist = 3,
  Dated = 4,
  Notes = 5,
  MediaType = 6,
  ItemsOnLoan = 7,
  CatalogNumber = 8,
  Location = 9,
  TimesBorrowed = 10,
  Category = 11,
  Value = 12,
  PersonalRating = 13,
  Rated = 14,
};
inline constexpr int kSearchByCount = 15;

// Lock types, numbered as the Lock Type entries are placed.
enum class LockType : int {
  TextAnywhere = 0,
  TextStartsWith = 1,
  GreaterThan = 2,
  LessThan = 3,
  EqualTo = 4,
};
inline constexpr int kLockTypeCount = 5;

// Entry positions <-> choices. No range check: a position outside the entries
// matches nothing (Search By) or compares nothing (Lock Type), as before.
constexpr int EntryIndex(SearchBy s) { return static_cast<int>(s); }
constexpr int EntryIndex(LockType t) { return static_cast<int>(t); }
constexpr SearchBy SearchByAt(int index) { return static_cast<SearchBy>(index); }
constexpr LockType LockTypeAt(int index) { return static_cast<LockType>(index); }

inline constexpr const char* kNotApplicableEntry = "-- N/A --";
inline constexpr const char* kNotValidChoiceMessage = "Not A Valid Choice";
inline constexpr const char* kAnyoneKey = "ANYONE";

struct SearchCriteria {
  SearchBy search_by = SearchBy::NoCriteria;
  LockType lock_type = LockType::TextAnywhere;
  std::string lock_on;  // the Lock On box as typed
};

// One Search By entry as a box lists it. A rating field the settings hide keeps
// its place (the positions are the choices) but offers nothing: it reads
// "-- N/A --" and choosing it is refused with "Not A Valid Choice".
struct SearchByEntry {
  SearchBy search_by;
  std::string text;
  bool available = true;
};

// The fifteen Search By entries, in choice order.
std::vector<SearchByEntry> SearchByEntries(const Settings& settings);
std::vector<std::string> LockTypeEntries();

// The compared text F of a record for Search By s (1..14): trimmed, upper case.
std::string CriteriaFieldText(const ItemRecord& record, SearchBy s);

// The compared Lock On text K: upper case, trailing blanks removed (leading kept).
std::string LockOnKey(std::string_view lock_on);

bool MatchesCriteria(std::string_view F, std::string_view K, LockType t, SearchBy s);

// The criteria prepared once for testing many records: the key and its numeric
// value are computed up front and the field text is built in a reused buffer.
class CriteriaMatcher {
 public:
  explicit CriteriaMatcher(const SearchCriteria& criteria);
  ~CriteriaMatcher();
  CriteriaMatcher(const CriteriaMatcher&) = delete;
  CriteriaMatcher& operator=(const CriteriaMatcher&) = delete;
  bool matches(const ItemRecord& record);
  // The same test on a record's 1357 stored bytes, without decoding it.
  bool matches_stored(const uint8_t* bytes);
  // Search By 0 matches every record without looking at it.
  bool matches_all() const { return s_ == SearchBy::NoCriteria; }

  struct Span {
    uint16_t from, to;  // bytes of the stored record
  };

 private:
  template <typename Fields>
  bool Matches(const Fields& record);

  SearchBy s_;
  LockType t_;
  std::string key_;
  double key_value_;
  bool anyone_;
  std::unique_ptr<char[]> buf_;  // the field text, built afresh for each record
  // A text lock's quick refusal: a record whose compared text fields miss a
  // key byte (in either case) cannot match. Off when `count` is 0.
  struct RareByte {
    struct Byte {
      char upper = 0, twin = 0;
    } bytes[2];
    int count = 0;
    int spans = 0;
    Span span[2];
    static constexpr int kTrial = 256;  // records looked at before judging the look's worth
    int tried = 0, passed = 0;
  } rare_;
  // A text-anywhere key is first looked for within each of these fields'
  // stored bytes, as they stand.
  int in_place_ = 0;
  ItemField in_place_order_[10];
};

// One-off form of the test (search_by 0 matches every record).
bool RecordMatches(const ItemRecord& record, const SearchCriteria& criteria);

// Record number of the next matching record after `from` (direction +1) or before
// it (direction -1), or 0 when there is none in that direction; no wrap-around.
// Reads one record at a time. A read error stops the search (0, with the status).
Result<int32_t> FindNextMatch(Library& library, int32_t from, int direction, const SearchCriteria& criteria);

// What the Lock On box offers for a Search By choice.
struct LockOnChoices {
  std::vector<std::string> items;
  std::string text;       // the Lock On text to put in the box when set_text
  bool set_text = false;  // false: the box is left empty
};

LockOnChoices LockOnChoicesFor(SearchBy s, int current_year, const PickLists& lists);

// The ready-made criteria of the Reports menu's quick lists.
struct QuickListPreset {
  const char* menu_name;  // the menu item's name
  SearchBy s;
  LockType t;
  const char* lock_on;
};

// Each quick list by name: the menu builds its item from one of these, so an
// item's name and its criteria are written once, side by side.
namespace quick_lists {
inline constexpr QuickListPreset kOnLoan{"rqlbar", SearchBy::ItemsOnLoan, LockType::TextAnywhere, "ANYONE"};
inline constexpr QuickListPreset kRated10{"rqp1bar", SearchBy::PersonalRating, LockType::EqualTo, "10"};
inline constexpr QuickListPreset kRated9Up{"rqp9bar", SearchBy::PersonalRating, LockType::GreaterThan, "8"};
inline constexpr QuickListPreset kRated8Up{"rqp8bar", SearchBy::PersonalRating, LockType::GreaterThan, "7"};
inline constexpr QuickListPreset kG{"rqigbar", SearchBy::Rated, LockType::TextStartsWith, "G"};
inline constexpr QuickListPreset kPG{"rqipgbar", SearchBy::Rated, LockType::TextStartsWith, "PG"};
inline constexpr QuickListPreset kPG13OrLighter{"rqilightbar", SearchBy::Rated, LockType::TextAnywhere, "G"};
inline constexpr QuickListPreset kR{"rqirbar", SearchBy::Rated, LockType::TextStartsWith, "R"};
inline constexpr QuickListPreset kNC17{"rqinbar", SearchBy::Rated, LockType::TextStartsWith, "NC-17"};
inline constexpr QuickListPreset kAdult{"rqixbar", SearchBy::Rated, LockType::TextStartsWith, "X"};
inline constexpr QuickListPreset kWorthUnder10{"rqwl10bar", SearchBy::Value, LockType::LessThan, "10"};
inline constexpr QuickListPreset kWorthUnder20{"rqwl20bar", SearchBy::Value, LockType::LessThan, "20"};
inline constexpr QuickListPreset kWorthUnder50{"rqwl50bar", SearchBy::Value, LockType::LessThan, "50"};
inline constexpr QuickListPreset kWorthUnder100{"rqwl100bar", SearchBy::Value, LockType::LessThan, "100"};
inline constexpr QuickListPreset kWorthOver10{"rqwm10bar", SearchBy::Value, LockType::GreaterThan, "10"};
inline constexpr QuickListPreset kWorthOver20{"rqwm20bar", SearchBy::Value, LockType::GreaterThan, "20"};
inline constexpr QuickListPreset kWorthOver50{"rqwm50bar", SearchBy::Value, LockType::GreaterThan, "50"};
inline constexpr QuickListPreset kWorthOver100{"rqwm100bar", SearchBy::Value, LockType::GreaterThan, "100"};
}  // namespace quick_lists

// Every quick list, in menu order.
const std::vector<QuickListPreset>& QuickListPresets();

}  // namespace vantrel
