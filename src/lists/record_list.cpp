// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/record_list.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "lists/list_sort.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

constexpr const char* kBuildCaption = "Searching & Building List...";
constexpr const char* kNarrowCaption = "Searching List...";
constexpr const char* kReformatCaption = "Adjusting List...";
constexpr const char* kSortCaption = "Sorting List...";
constexpr const char* kRemoveCaption = "Removing...";
constexpr const char* kKeepCaption = "Removing Others...";

// How a column shows its record field.
enum class Column : uint8_t {
  FirstW,     // the first W characters of a text field
  WholeText,  // all of a text field, whatever W
  Number,     // a whole number right-aligned in a width of its own
  Money,      // MoneyText, right-aligned likewise
  LoanFlag,   // YES or NO by whether the field is blank, 8 characters
};

// One row per field code. A width of 0 means the column's width comes from elsewhere: the settings
// for FirstW, the record field itself for WholeText.
struct ListCode {
  ItemField field;
  Column form;
  int width;          // Number, Money, LoanFlag: the column's own width
  const char* title;  // null where the settings give it
};

// The list headers' field codes 1..15, in code order.
constexpr ListCode kListCodes[] = {
    {ItemField::Title, Column::FirstW, 0, nullptr},
    {ItemField::Artist, Column::FirstW, 0, nullptr},
    {ItemField::Media_Type, Column::FirstW, 0, "Media Type"},
    {ItemField::Catalog_Number, Column::FirstW, 0, "Catalog #"},
    {ItemField::Category, Column::FirstW, 0, "Category"},
    {ItemField::Dated, Column::FirstW, 0, "Dated"},
    {ItemField::Location, Column::FirstW, 0, "Location"},
    {ItemField::Qty_in_Set, Column::Number, 10, "Qty in Set"},
    {ItemField::Value, Column::Money, 10, nullptr},
    {ItemField::On_Loan_To, Column::LoanFlag, 8, "On Loan?"},
    {ItemField::On_Loan_To, Column::FirstW, 0, "On Loan To"},
    {ItemField::Loaned_On, Column::FirstW, 0, "Loaned On"},
    {ItemField::Times_Borrowed, Column::Number, 12, "Times Loaned"},
    {ItemField::Personal_Rating, Column::Number, 15, "Personal Rating"},
    {ItemField::Rated, Column::WholeText, 0, "Rated"},
};
// Codes index this table directly, so a new code needs both a row here, in its place, and a higher
// kLastListFieldCode.
static_assert(std::size(kListCodes) == kLastListFieldCode);

bool ValidCode(int code) { return code >= 1 && code <= kLastListFieldCode; }

// The code must have passed ValidCode first: 0, an unused column, would index before the table.
const ListCode& CodeInfo(int code) { return kListCodes[code - 1]; }

// First w characters of a field, filled with spaces when the field is narrower.
void AppendLeft(std::string& out, std::string_view field, int w) {
  // w must not be negative, since the cast would turn it into a huge size; callers pass widths
  // already clamped to 0 or more.
  size_t n = std::min(field.size(), static_cast<size_t>(w));
  out.append(field.data(), n);
  if (static_cast<size_t>(w) > n) out.append(static_cast<size_t>(w) - n, ' ');
}

// Writes w bytes: the text's first w, filled with spaces when it is narrower.
char* PutLeft(char* out, std::string_view text, size_t w) {
  const size_t n = std::min(text.size(), w);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', w - n);
  return out + w;
}

// Right-aligned in w characters; a longer text is kept whole rather than cut.
char* PutRight(char* out, std::string_view text, size_t w) {
  if (text.size() < w) {
    std::memset(out, ' ', w - text.size());
    out += w - text.size();
  }
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The most bytes MoneyText writes: a sign, the whole cents of the largest
// double (309 digits) and the point.
constexpr size_t kLongestMoney = 1 + 309 + 1;
// The longest whole-number text: "-2147483648".
constexpr size_t kLongestNumber = 11;

// Writes one column without its gap and returns the position after it. Fields is either
// DecodedFields or StoredFields, so both sources share one set of layout rules. Nothing is written
// beyond the returned position, which lets AppendFields size its buffer to exactly longest_. Only
// FirstW uses w; the other forms take their width from the table or the field.
template <typename Fields>
char* PutColumn(char* out, const Fields& r, int code, int w) {
  const ListCode& c = CodeInfo(code);
  switch (c.form) {
    case Column::FirstW: return PutLeft(out, r.text(c.field), static_cast<size_t>(w));
    case Column::WholeText: {
      const std::string_view t = r.text(c.field);
      std::memcpy(out, t.data(), t.size());
      return out + t.size();
    }
    case Column::Number: {
      // Room for any 64-bit integer, which needs at most 20 characters, so to_chars cannot run out
      // of space.
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, r.integer(c.field)).ptr;
      return PutRight(out, std::string_view(digits, static_cast<size_t>(end - digits)), static_cast<size_t>(c.width));
    }
    case Column::Money: return PutRight(out, MoneyText(r.number(c.field)), static_cast<size_t>(c.width));
    case Column::LoanFlag: {
      const std::string_view t = r.text(c.field);
      // Both texts are exactly 8 bytes, matching the width in kListCodes; the column widths and
      // the title line depend on that.
      std::memcpy(out, BlankTrimmedLength(t.data(), t.size()) == 0 ? "   NO   " : "  YES   ", 8);
      return out + 8;
    }
  }
  return out;
}

// The gauge at base + i * span / count for i counting up, set only where that
// changes: a hundred divisions for a pass rather than one a record.
class PercentSteps {
 public:
  PercentSteps(Progress& progress, int64_t count, int base = 0, int span = 100)
      : progress_(progress), count_(count), base_(base), span_(span) {}
  void at(int64_t i) {
    if (i >= next_) Set(i);
    last_ = i;
  }
  // As at(j) for every j from the one after the last given up to i.
  void through(int64_t i) {
    for (int64_t j = std::max(last_ + 1, next_); j <= i; j = std::max(j + 1, next_)) Set(j);
    if (i > last_) last_ = i;
  }

 private:
  // With 250 records and a span of 100, i = 1 gives 0 percent and next_ = (1 * 250 + 99) / 100 =
  // 3. Record 2 is then skipped, and record 3 gives 300 / 250 = 1 percent. With a count of 0 next_
  // goes to its maximum, so nothing is divided by zero and the gauge is set once.
  void Set(int64_t i) {
    const int64_t v = count_ > 0 ? i * span_ / count_ : 0;
    progress_.set_percent(base_ + static_cast<int>(v));
    // The first i whose percent is past v.
    next_ = count_ > 0 ? ((v + 1) * count_ + span_ - 1) / span_ : std::numeric_limits<int64_t>::max();
  }

  Progress& progress_;
  int64_t count_;
  int base_, span_;
  int64_t next_ = 0;
  int64_t last_ = 0;
};

// Why a pass over records ended before its last one.
enum class ScanStop { None, Limit, Error, EndOfFile };

// Records first..last into `out` (their lines into `store`), one buffer read at
// a time up to `through`: `before(r)` is asked before each record (false stops
// the pass where it is, as ScanStop::None), `full(entries)` after each entry.
// `stopped` is the record the pass ended at.
template <typename Before, typename Full>
ScanStop ScanRecords(LibraryScan& scan, CriteriaMatcher& matcher, const ListLineFormat& format, ListLineStore& store,
                     std::vector<ListEntry>& out, int32_t first, int32_t last, int32_t through, Before&& before,
                     Full&& full, int32_t& stopped) {
  const bool every = matcher.matches_all();
  for (int32_t r = first; r <= last; ++r) {
    stopped = r;
    if (!before(r)) return ScanStop::None;
    const uint8_t* bytes = nullptr;
    const ReadResult got = scan.Raw(r, through, bytes);
    if (got == ReadResult::Error) return ScanStop::Error;
    if (got == ReadResult::EndOfFile) return ScanStop::EndOfFile;  // a count beyond the file's end
    if (!every && !matcher.matches_stored(bytes)) continue;
    out.push_back({format.StoreStored(store, bytes), r});
    if (full(out.size())) return ScanStop::Limit;
  }
  stopped = last;
  return ScanStop::None;
}

// Cores this process may run on.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return CPU_COUNT(&set);
}

// Entries and count packed in one word, so that the two are read together.
constexpr uint64_t Pack(uint32_t done, size_t entries) { return static_cast<uint64_t>(entries) << 32 | done; }

// Drops the entries not marked, the others keeping their order.
void KeepMarked(std::vector<ListEntry>& entries, const std::vector<bool>& keep) {
  size_t out = 0;
  for (size_t p = 0; p < entries.size(); ++p) {
    if (!keep[p]) continue;
    if (out != p) entries[out] = std::move(entries[p]);
    ++out;
  }
  entries.resize(out);
}

}  // namespace

std::optional<ItemField> ListCodeField(int code) {
  if (!ValidCode(code)) return std::nullopt;
  return CodeInfo(code).field;
}

std::string ListFieldTitle(const Settings& settings, int code) {
  if (!ValidCode(code)) return {};
  const ListCode& c = CodeInfo(code);
  if (c.title) return c.title;
  switch (c.field) {
    case ItemField::Title: return std::string(Trim(settings.TitleCaption.stored()));
    case ItemField::Artist: return std::string(Trim(settings.ArtistCaption.stored()));
    // Reached only by Value, the one remaining code whose table title is null. A further row with
    // a null title needs a case of its own here, or it would be headed as a currency value.
    default: return "   " + std::string(settings.CurrencySymbol.stored()) + " Value";
  }
}

// A garbled settings file may hold any width; lines stay within what a record
// can fill.
int ListColumnTextWidth(int code, int stored_width) {
  if (!ValidCode(code)) return 0;
  const ListCode& c = CodeInfo(code);
  // Only FirstW columns obey the stored width: -3 becomes 0, and a width beyond the field becomes
  // the field's width. The other forms ignore it.
  if (c.form == Column::FirstW) return std::clamp(stored_width, 0, static_cast<int>(FieldWidth(c.field)));
  return ListColumnMaxWidth(code);
}

int ListColumnMaxWidth(int code) {
  if (!ValidCode(code)) return 0;
  const ListCode& c = CodeInfo(code);
  if (c.form == Column::FirstW || c.form == Column::WholeText) return static_cast<int>(FieldWidth(c.field));
  return c.width;
}

int ListColumnGapWidth(int stored_gap) { return std::clamp(stored_gap, 0, kMaxListColumnGap); }

std::string MoneyText(double value) {
  if (!std::isfinite(value)) value = 0;
  // Cents are taken from the value as written with 15 significant digits, so
  // that 0.29 (stored as 0.28999...) keeps its 29 cents.
  char buf[64];
  // 0.29 * 100 comes out just below 29, and flooring that directly would give 28. Printed with 15
  // digits it reads "29", which is then floored safely to 29 cents.
  std::snprintf(buf, sizeof buf, "%.15g", value * 100);
  // Floor goes towards the lower number, so negative amounts move away from zero: -1.239 is -123.9
  // cents, becomes -124 and is shown as -1.24.
  double cents = std::floor(std::strtod(buf, nullptr));
  std::string out = cents < 0 ? "-" : "";
  std::snprintf(buf, sizeof buf, "%.0f", std::fabs(cents));
  std::string digits(buf);
  // At least three digits are needed to split off two decimals: 5 cents becomes "005", then whole
  // "0" and decimals "05". The lone zero is dropped, giving ".05".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - 2);
  if (whole == "0") whole.clear();
  out += whole;
  out += '.';
  out += digits.substr(digits.size() - 2);
  return out;
}

// Settings tables count headers and columns from 1, while header_index starts at 0. Columns whose
// code is not valid add no piece, so they take up neither text nor gap.
ListLineFormat::ListLineFormat(const Settings& settings, int header_index) {
  const int h = header_index + 1;
  for (int j = 1; j <= kListColumns; ++j) {
    const int code = settings.ListFieldCode.get(h, j);
    if (!ValidCode(code)) continue;
    Piece p{code, ListColumnTextWidth(code, settings.ListColumnWidth.get(h, j)),
            ListColumnGapWidth(settings.ListColumnGap.get(h, j))};
    const Column form = CodeInfo(code).form;
    const size_t offset = FieldInfo(CodeInfo(code).field).offset;
    // The fast copy reads whole sixteen-byte steps, so the width is rounded up before checking
    // against the record's end: a width of 20 reads 32 bytes. A column too near the end keeps
    // wide_from at 0 and goes through PutColumn. So does a field at offset 0, because 0 is the
    // mark for no fast copy.
    if (form == Column::FirstW && p.width > 0 &&
        offset + (static_cast<size_t>(p.width) + 15) / 16 * 16 <= ItemRecord::kSize)
      p.wide_from = offset;
    pieces_.push_back(p);
    const size_t w = static_cast<size_t>(form == Column::FirstW ? p.width : ListColumnMaxWidth(code));
    usual_length_ += w + static_cast<size_t>(p.gap);
    // PutRight never cuts, so buffers must allow for texts wider than their column: a quantity
    // column is 10 wide, but "-2147483648" takes 11, so 11 is counted.
    longest_ += static_cast<size_t>(p.gap) + (form == Column::Money    ? std::max(w, kLongestMoney)
                                              : form == Column::Number ? std::max(w, kLongestNumber)
                                                                       : w);
  }
}

template <typename Fields>
char* ListLineFormat::PutFields(char* out, const Fields& fields) const {
  for (const Piece& p : pieces_) {
    out = PutColumn(out, fields, p.code, p.width);
    std::memset(out, ' ', static_cast<size_t>(p.gap));
    out += p.gap;
  }
  return out;
}

// Grows the string to the longest possible line, writes in place, then cuts it back to what was
// written. Text already in out is kept, and no column needs a capacity check of its own.
template <typename Fields>
void ListLineFormat::AppendFields(std::string& out, const Fields& fields) const {
  const size_t old = out.size();
  out.resize(old + longest_);
  char* end = PutFields(out.data() + old, fields);
  out.resize(static_cast<size_t>(end - out.data()));
}

void ListLineFormat::Append(std::string& out, const ItemRecord& record) const {
  AppendFields(out, DecodedFields{record});
}

void ListLineFormat::AppendStored(std::string& out, const uint8_t* bytes) const {
  AppendFields(out, StoredFields{bytes});
}

// Sixteen bytes a step, up to 15 past the end: room for them is reserved.
static char* PutStoredFast(char* out, const uint8_t* from, int n) {
#if defined(__SSE2__)
  // A width of 20 takes two steps and writes 32 bytes. The returned position is still out + 20, so
  // the 12 surplus bytes are overwritten by what follows or left out when the line is committed.
  for (int q = 0; q < n; q += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + q), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + q)));
#else
  std::memcpy(out, from, static_cast<size_t>(n));
#endif
  return out + n;
}

// Spills past n just as PutStoredFast does, so it may only write where at least 15 further bytes
// are available. A gap of 0 writes nothing.
static char* PutSpaces(char* out, int n) {
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi8(' ');
  for (int q = 0; q < n; q += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + q), spaces);
#else
  std::memset(out, ' ', static_cast<size_t>(n));
#endif
  return out + n;
}

// Columns must be written from left to right, because each one covers the surplus bytes its
// predecessor left behind. The caller has to provide longest_ plus room for the last spill;
// PutFields, which writes exact lengths, needs no such margin.
char* ListLineFormat::PutStored(char* out, const uint8_t* bytes) const {
  const StoredFields fields{bytes};
  for (const Piece& p : pieces_) {
    out = p.wide_from ? PutStoredFast(out, bytes + p.wide_from, p.width) : PutColumn(out, fields, p.code, p.width);
    out = PutSpaces(out, p.gap);
  }
  return out;
}

std::string_view ListLineFormat::StoreStored(ListLineStore& store, const uint8_t* bytes) const {
  // The sixteen-byte steps may write up to 15 bytes past a column and its gap.
  char* at = store.Room(longest_ + 16);
  // Only the bytes up to the returned position are committed, so the spill after the last gap
  // never becomes part of the line.
  return store.Commit(at, static_cast<size_t>(PutStored(at, bytes) - at));
}

std::string FormatListLine(const ItemRecord& record, const Settings& settings, int header_index) {
  const ListLineFormat format(settings, header_index);
  std::string line;
  line.reserve(format.usual_length());
  format.Append(line, record);
  return line;
}

std::string HeaderTitleLine(const Settings& settings, int header_index) {
  const int h = header_index + 1;
  std::string line;
  for (int j = 1; j <= kListColumns; ++j) {
    int code = settings.ListFieldCode.get(h, j);
    if (!ValidCode(code)) continue;
    int total = ListColumnTextWidth(code, settings.ListColumnWidth.get(h, j)) +
                ListColumnGapWidth(settings.ListColumnGap.get(h, j));
    // The title may run on into the gap, as width and gap are filled together: "Category" in a
    // column of 5 with a gap of 2 shows as "Categor". The next title still starts where its column
    // does.
    AppendLeft(line, ListFieldTitle(settings, code), total);
  }
  return line;
}

std::vector<std::string> HeaderTitleLines(const Settings& settings) {
  std::vector<std::string> lines;
  for (int i = 0; i < kListHeaders; ++i) lines.push_back(HeaderTitleLine(settings, i));
  return lines;
}

std::string ReadListLine(const Settings& settings, int header_index, std::string_view line) {
  auto trimmed = [](std::string_view v) {
    const size_t from = v.find_first_not_of(' ');
    if (from == std::string_view::npos) return std::string_view();
    return v.substr(from, v.find_last_not_of(' ') - from + 1);
  };
  const int h = header_index + 1;
  std::string out;
  size_t from = 0;
  int last = 0;
  for (int j = 1; j <= kListColumns; ++j)
    if (ValidCode(settings.ListFieldCode.get(h, j))) last = j;
  for (int j = 1; j <= last && from < line.size(); ++j) {
    const int code = settings.ListFieldCode.get(h, j);
    if (!ValidCode(code)) continue;
    const size_t width = static_cast<size_t>(ListColumnTextWidth(code, settings.ListColumnWidth.get(h, j)) +
                                             ListColumnGapWidth(settings.ListColumnGap.get(h, j)));
    // The last column takes the rest of the line (a number wider than its column).
    const std::string_view value = trimmed(line.substr(from, j == last ? std::string_view::npos : width));
    from += width;
    if (value.empty()) continue;
    if (!out.empty()) out += ", ";
    out.append(trimmed(ListFieldTitle(settings, code)));
    out += ": ";
    out.append(value);
  }
  return last == 0 ? std::string(line) : out;
}

std::string CaptionText(int32_t entry_count, int32_t record_count) {
  return NumberText(static_cast<int64_t>(entry_count)) + "  of " + NumberText(static_cast<int64_t>(record_count)) +
         "  Records Listed";
}

RecordList::RecordList() : lines_(std::make_shared<ListBlockPool>()) {}
// The destructor and the moves are defined here because unique_ptr needs the complete
// ListSortSpace, which the header only declares.
RecordList::~RecordList() = default;
RecordList::RecordList(RecordList&&) noexcept = default;
RecordList& RecordList::operator=(RecordList&&) noexcept = default;

// Lines are copied through assign, since copied views would point into the other list's storage.
// This list keeps its own pool and sort memory.
RecordList& RecordList::operator=(const RecordList& other) {
  if (this == &other) return *this;
  self_sorting_ = other.self_sorting_;
  current_header_ = other.current_header_;
  record_count_ = other.record_count_;
  assign(other.entries_);
  return *this;
}

void RecordList::assign(const std::vector<ListEntry>& entries) {
  // Into new storage first: the entries may be this list's own.
  ListLineStore store(lines_.pool());
  std::vector<ListEntry> copied;
  copied.reserve(entries.size());
  for (const ListEntry& e : entries) copied.push_back({store.Add(e.line), e.record});
  // The entries are replaced before the storage, so no entry is left viewing lines that have been
  // released. This relies on moving a store leaving its bytes where they are.
  entries_ = std::move(copied);
  lines_ = std::move(store);
}

std::string RecordList::CaptionText() const { return CaptionText(record_count_); }

std::string RecordList::CaptionText(int32_t record_count) const {
  // The qualification is needed: inside the class the member functions of the same name hide the
  // free function.
  return vantrel::CaptionText(static_cast<int32_t>(entries_.size()), record_count);
}

Status RecordList::ReadError(const Library& library) const { return library.ReadFailure(); }

namespace {
void InformListLimit(Prompts& prompts, int32_t limit) {
  prompts.inform(
      "You've reached the list limit of " + NumberText(static_cast<int64_t>(limit)) + ".  Try narrowing your search.",
      Icon::Information);
}
}  // namespace

bool RecordList::UseTwoThreads(const Library& library, int32_t records) const {
  if (!library.reads_side_by_side()) return false;
  if (records < 2 * LibraryScan::SlotsPerBuffer()) return false;
  if (forced_two_threads_from_ > 0) return records >= forced_two_threads_from_;
  static const bool two_cores = UsableCores() >= 2;
  return two_cores && records >= kTwoThreadsFrom;
}

Status RecordList::BuildNew(Library& library, const Settings& settings, const SearchCriteria& criteria,
                            Progress& progress, Prompts& prompts, int32_t limit) {
  ProgressScope scope(progress, kBuildCaption);
  entries_.clear();
  if (library.RefreshRecordCount() == ReadResult::Error) return ReadError(library);
  const int32_t n = library.record_count();
  record_count_ = n;
  const ListLineFormat format(settings, current_header_);
  lines_.clear();
  entries_.reserve(static_cast<size_t>(std::clamp(n, 0, limit)));
  if (limit >= 1 && UseTwoThreads(library, n)) return BuildInTwo(library, criteria, format, progress, prompts, limit);
  return BuildOnOneThread(library, criteria, format, progress, prompts, limit);
}

Status RecordList::BuildOnOneThread(Library& library, const SearchCriteria& criteria, const ListLineFormat& format,
                                    Progress& progress, Prompts& prompts, int32_t limit) {
  const int32_t n = library.record_count();
  CriteriaMatcher matcher(criteria);
  LibraryScan scan(library);
  PercentSteps steps(progress, n);
  int32_t stopped = 0;
  const ScanStop stop = ScanRecords(
      scan, matcher, format, lines_, entries_, 1, n, n,
      [&](int32_t r) {
        steps.at(r);
        return true;
      },
      [&](size_t entries) { return static_cast<int32_t>(entries) >= limit; }, stopped);
  if (stop == ScanStop::Limit) InformListLimit(prompts, limit);
  if (self_sorting_) SortInPlace();
  return stop == ScanStop::Error ? ReadError(library) : Status::Ok();
}

// A build in two: the library's buffers' worths of records ("chunks") are
// taken from the front by this thread and from the back by a second one until
// the two meet, so that neither waits for the other however the system runs
// them. What the two threads tell each other:
struct RecordList::Half {
  // The next chunk from the front (low word) and one past the next from the
  // back (high word): a chunk is taken by moving one of them towards the other.
  std::atomic<uint64_t> ends{0};
  std::atomic<bool> give_up{false};  // the list ends before the second thread's chunks

  std::mutex lock;
  std::condition_variable changed;
  bool started = false, built = false, decided = false, sorted = false;
  // Once built, the second thread's chunks in record order: where each one's
  // entries begin in second_half_, why it ended early and at which record.
  struct Chunk {
    size_t begin = 0, end = 0;
    ScanStop stop = ScanStop::None;
    int32_t stopped = 0;
  };
  std::vector<Chunk> chunks;
  // The first thread's word: how many of those entries to keep (-1: none, the
  // second thread is done) and whether to sort them.
  ptrdiff_t keep = -1;
  bool sort = false;

  static uint32_t Front(uint64_t e) { return static_cast<uint32_t>(e); }
  static uint32_t Back(uint64_t e) { return static_cast<uint32_t>(e >> 32); }
  // The chunk taken from the front or the back; -1 once the two have met.
  int64_t Take(bool from_front) {
    uint64_t e = ends.load(std::memory_order_relaxed);
    for (;;) {
      const uint32_t front = Front(e), back = Back(e);
      if (front >= back) return -1;
      const uint64_t next = from_front ? (e + 1) : (static_cast<uint64_t>(back - 1) << 32 | front);
      if (ends.compare_exchange_weak(e, next, std::memory_order_relaxed)) return from_front ? front : back - 1;
    }
  }
};

Status RecordList::BuildInTwo(Library& library, const SearchCriteria& criteria, const ListLineFormat& format,
                              Progress& progress, Prompts& prompts, int32_t limit) {
  const int32_t n = library.record_count();
  // Chunks start where a build on one thread starts its reads, so that each
  // read covers the slots it would there and a read that fails fails at the
  // same record.
  const int32_t slots = LibraryScan::SlotsPerBuffer();
  const auto chunk_count = static_cast<uint32_t>((n + slots - 1) / slots);
  auto first_of = [slots](int64_t c) { return static_cast<int32_t>(c * slots + 1); };
  auto last_of = [slots, n](int64_t c) { return std::min(n, static_cast<int32_t>((c + 1) * slots)); };
  Half half;
  half.ends = static_cast<uint64_t>(chunk_count) << 32;
  second_half_.clear();
  if (!second_sort_space_) second_sort_space_ = std::make_unique<ListSortSpace>();
  ListLineStore second_lines(lines_.pool());

  auto second = [&] {
    CriteriaMatcher matcher(criteria);
    LibraryScan scan(LibraryScan::Aside{}, library);
    // Taken from the back: kept in the order taken, then put in record order.
    std::vector<ListEntry>& taken = second_taken_;
    taken.clear();
    std::vector<std::pair<int64_t, Half::Chunk>> done;
    for (int64_t c; !half.give_up.load(std::memory_order_relaxed) && (c = half.Take(false)) >= 0;) {
      if (done.empty()) {
        std::lock_guard hold(half.lock);
        half.started = true;
        half.changed.notify_all();
      }
      Half::Chunk chunk;
      chunk.begin = taken.size();
      chunk.stop = ScanRecords(
          scan, matcher, format, second_lines, taken, first_of(c), last_of(c), last_of(c), [](int32_t) { return true; },
          [](size_t) { return false; }, chunk.stopped);
      chunk.end = taken.size();
      done.emplace_back(c, chunk);
    }
    std::vector<Half::Chunk> chunks;
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      Half::Chunk chunk = it->second;
      const size_t begin = second_half_.size();
      second_half_.insert(second_half_.end(), taken.begin() + static_cast<ptrdiff_t>(chunk.begin),
                          taken.begin() + static_cast<ptrdiff_t>(chunk.end));
      chunk.begin = begin;
      chunk.end = second_half_.size();
      chunks.push_back(chunk);
    }
    std::unique_lock hold(half.lock);
    half.chunks = std::move(chunks);
    half.built = true;
    half.changed.notify_all();
    half.changed.wait(hold, [&] { return half.decided; });
    if (half.keep >= 0) {
      second_half_.resize(static_cast<size_t>(half.keep));
      hold.unlock();
      if (half.sort) second_sort_space_->Sort(second_half_);
      hold.lock();
    }
    half.sorted = true;
    half.changed.notify_all();
  };
  std::thread worker;
  try {
    worker = std::thread(second);
  } catch (const std::system_error&) {
    return BuildOnOneThread(library, criteria, format, progress, prompts, limit);
  }
  auto decide = [&](ptrdiff_t keep, bool sort) {
    std::lock_guard hold(half.lock);
    half.keep = keep;
    half.sort = sort;
    half.decided = true;
    half.changed.notify_all();
  };
  auto finish = [&](ScanStop stop) {
    if (stop == ScanStop::Limit) InformListLimit(prompts, limit);
    if (self_sorting_) SortInPlace();
    return stop == ScanStop::Error ? ReadError(library) : Status::Ok();
  };

  if (forced_two_threads_from_ > 0) {
    std::unique_lock hold(half.lock);
    half.changed.wait(hold, [&] { return half.started || half.built; });
  }
  // This thread's chunks, from the front: the list as far as they go is the
  // one-thread list, the gauge too.
  CriteriaMatcher matcher(criteria);
  LibraryScan scan(library);
  PercentSteps steps(progress, n);
  int32_t stopped = 0;
  ScanStop stop = ScanStop::None;
  for (int64_t c; stop == ScanStop::None && (c = half.Take(true)) >= 0;) {
    stop = ScanRecords(
        scan, matcher, format, lines_, entries_, first_of(c), last_of(c), last_of(c),
        [&](int32_t r) {
          steps.at(r);
          return true;
        },
        [&](size_t entries) { return static_cast<int32_t>(entries) >= limit; }, stopped);
  }
  if (stop != ScanStop::None) {
    // The list ends in this thread's chunks: the other's are not wanted.
    half.give_up = true;
    {
      std::unique_lock hold(half.lock);
      half.changed.wait(hold, [&] { return half.built; });
    }
    decide(-1, false);
    worker.join();
    return finish(stop);
  }
  {
    std::unique_lock hold(half.lock);
    half.changed.wait(hold, [&] { return half.built; });
  }
  // The other thread's chunks follow in record order, as far as the first
  // that ended early or up to the limit.
  const size_t room = static_cast<size_t>(limit) - entries_.size();
  size_t keep = 0;
  int32_t last = n;
  for (const Half::Chunk& chunk : half.chunks) {
    if (chunk.end - chunk.begin >= room - keep) {
      keep = room;
      stop = ScanStop::Limit;
      last = second_half_[room - 1].record;
      break;
    }
    keep = chunk.end;
    if (chunk.stop != ScanStop::None) {
      stop = chunk.stop;
      last = chunk.stopped;
      break;
    }
  }
  if (stop == ScanStop::Error) {
    // Read again from the record that failed, here, as one thread would have.
    decide(static_cast<ptrdiff_t>(keep), false);
    {
      std::unique_lock hold(half.lock);
      half.changed.wait(hold, [&] { return half.sorted; });
    }
    worker.join();
    entries_.insert(entries_.end(), second_half_.begin(), second_half_.end());
    lines_.Absorb(std::move(second_lines));
    stop = ScanRecords(
        scan, matcher, format, lines_, entries_, last, n, n,
        [&](int32_t r) {
          steps.through(r);
          return true;
        },
        [&](size_t entries) { return static_cast<int32_t>(entries) >= limit; }, stopped);
    return finish(stop);
  }
  decide(static_cast<ptrdiff_t>(keep), self_sorting_);
  steps.through(last);
  if (stop == ScanStop::Limit) InformListLimit(prompts, limit);
  if (self_sorting_) SortInPlace();
  {
    std::unique_lock hold(half.lock);
    half.changed.wait(hold, [&] { return half.sorted; });
  }
  worker.join();
  lines_.Absorb(std::move(second_lines));
  if (self_sorting_) {
    ListSortSpace::Merge(entries_, *sort_space_, second_half_, *second_sort_space_, spare_);
    entries_.swap(spare_);
    spare_.clear();
  } else {
    entries_.insert(entries_.end(), second_half_.begin(), second_half_.end());
  }
  second_half_.clear();
  second_taken_.clear();
  return Status::Ok();
}

Status RecordList::BuildFromRecords(Library& library, const Settings& settings, const std::vector<int32_t>& records,
                                    Progress& progress, Prompts& prompts, int32_t limit) {
  ProgressScope scope(progress, kBuildCaption);
  entries_.clear();
  lines_.clear();
  if (library.RefreshRecordCount() == ReadResult::Error) return ReadError(library);
  record_count_ = library.record_count();
  const ListLineFormat format(settings, current_header_);
  LibraryScan scan(library);
  const int64_t count = static_cast<int64_t>(records.size());
  entries_.reserve(static_cast<size_t>(std::min<int64_t>(count, limit)));
  for (int64_t p = 0; p < count; ++p) {
    progress.step(p, count);
    const int32_t r = records[static_cast<size_t>(p)];
    const uint8_t* bytes = nullptr;
    const ReadResult got = scan.Raw(r, std::min(r + scan.slots_per_buffer(), record_count_), bytes);
    if (got == ReadResult::Error) return ReadError(library);
    if (got == ReadResult::EndOfFile) continue;
    entries_.push_back({format.StoreStored(lines_, bytes), r});
    if (static_cast<int32_t>(entries_.size()) >= limit) {
      prompts.inform("You've reached the list limit of " + NumberText(static_cast<int64_t>(limit)) +
                         ".  Try narrowing your search.",
                     Icon::Information);
      break;
    }
  }
  return Status::Ok();
}

Status RecordList::NarrowBySearch(Library& library, const SearchCriteria& criteria, Progress& progress) {
  ProgressScope scope(progress, kNarrowCaption);
  if (library.RefreshRecordCount() == ReadResult::Error) return ReadError(library);
  // Taken before the scan, so the caption's total is the fresh count even if a later read fails
  // and the entries stay as they were.
  record_count_ = library.record_count();
  const int64_t k = static_cast<int64_t>(entries_.size());
  CriteriaMatcher matcher(criteria);
  std::vector<bool> keep(entries_.size(), false);
  LibraryScan scan(library);
  auto record_at = [this](int64_t p) { return entries_[static_cast<size_t>(p)].record; };
  // The -1 has to agree with the loop below, which runs from the last entry to the first; Reformat
  // goes forwards and passes 1.
  ScanRuns runs(record_at, k, -1, scan.slots_per_buffer());
  for (int64_t p = k - 1; p >= 0; --p) {
    progress.step(k - 1 - p, k - 1);
    const int32_t through = runs.At(p);
    // A read error leaves the list as it was rather than half searched.
    const uint8_t* bytes = nullptr;
    if (scan.Raw(entries_[p].record, through, bytes) == ReadResult::Error) return ReadError(library);
    keep[p] = matcher.matches_stored(bytes);
  }
  // Entries are dropped only after all records have been read, which is what makes the early
  // return on an error harmless to the list.
  KeepMarked(entries_, keep);
  return Status::Ok();
}

Status RecordList::Reformat(Library& library, const Settings& settings, Progress& progress) {
  {
    ProgressScope scope(progress, kReformatCaption);
    const int64_t count = static_cast<int64_t>(entries_.size());
    std::vector<std::string_view> lines;
    lines.reserve(entries_.size());
    const ListLineFormat format(settings, current_header_);
    ListLineStore store(lines_.pool());  // the list keeps its lines until every new one is there
    LibraryScan scan(library);
    auto record_at = [this](int64_t p) { return entries_[static_cast<size_t>(p)].record; };
    ScanRuns runs(record_at, count, 1, scan.slots_per_buffer());
    for (int64_t p = 0; p < count; ++p) {
      progress.step(p, count);
      const int32_t through = runs.At(p);
      const uint8_t* bytes = nullptr;
      if (scan.Raw(entries_[p].record, through, bytes) == ReadResult::Error) return ReadError(library);
      lines.push_back(format.StoreStored(store, bytes));
    }
    // Entries switch to the new lines while the old store still exists; the next statement then
    // replaces it. Doing it the other way round would leave them viewing released text for a
    // while.
    for (int64_t p = 0; p < count; ++p) entries_[p].line = lines[p];
    lines_ = std::move(store);
  }
  // Outside the block above, so the reformatting scope has ended before Sort opens one with its
  // own caption.
  if (settings.AutoSortOnHeaderChange) Sort(progress);
  return Status::Ok();
}

// The working memory is made on the first sort and kept for later ones, so lists that are never
// sorted do not carry it.
void RecordList::SortInPlace() {
  if (!sort_space_) sort_space_ = std::make_unique<ListSortSpace>();
  sort_space_->Sort(entries_);
}

void RecordList::Sort(Progress& progress) {
  // Nothing to reorder, so it returns before a caption is shown.
  if (entries_.size() < 2) return;
  ProgressScope scope(progress, kSortCaption);
  const int64_t count = static_cast<int64_t>(entries_.size());
  // The gauge keeps its two halves: taking the lines in, giving them back.
  PercentSteps taking(progress, count, 0, 50);
  // The sort itself reports no progress, so this loop only moves the gauge through its first half
  // and the one after it through the second. With 4 entries it shows 0, 12, 25, 37, then 50, 62,
  // 75, 87.
  for (int64_t p = 0; p < count; ++p) taking.at(p);
  SortInPlace();
  PercentSteps giving(progress, count, 50, 50);
  for (int64_t p = 0; p < count; ++p) giving.at(p);
}

// Shared by both removals; marks go by position, so they must be taken from the list in its
// present order. An empty list skips the loop, and with it the division by count.
void RecordList::RemoveWhere(const std::vector<bool>& highlighted, bool remove_highlighted, Progress& progress) {
  const int64_t count = static_cast<int64_t>(entries_.size());
  std::vector<bool> keep(entries_.size());
  for (int64_t p = count - 1; p >= 0; --p) {
    // p counts down, so the gauge rises: with 4 entries it shows 25, 50, 75 and 100.
    progress.set_percent(100 - static_cast<int>(p * 100 / count));
    // Entries beyond the end of highlighted count as not highlighted: RemoveHighlighted keeps
    // them, KeepOnlyHighlighted drops them.
    bool lit = static_cast<size_t>(p) < highlighted.size() && highlighted[p];
    keep[p] = lit != remove_highlighted;
  }
  KeepMarked(entries_, keep);
}

void RecordList::RemoveHighlighted(const std::vector<bool>& highlighted, Progress& progress) {
  ProgressScope scope(progress, kRemoveCaption);
  RemoveWhere(highlighted, true, progress);
}

void RecordList::KeepOnlyHighlighted(const std::vector<bool>& highlighted, Progress& progress) {
  ProgressScope scope(progress, kKeepCaption);
  RemoveWhere(highlighted, false, progress);
}

}  // namespace vantrel
