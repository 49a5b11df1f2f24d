// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/loans_by_age.h"

#include <algorithm>
#include <charconv>

#include "common/ansi_text.h"
#include "storage/item_fields.h"
#include "storage/library_scan.h"

namespace vantrel {
namespace {

// The digits of `text` from `at` up to a separator or the end, as a number;
// at most `most` digits.
bool TakeNumber(std::string_view text, size_t& at, size_t most, int& out) {
  const size_t start = at;
  while (at < text.size() && at - start < most + 1 && text[at] >= '0' && text[at] <= '9') ++at;
  // The scan may run one digit past `most`, so that a longer run is refused rather than cut: with
  // `most` 2, "123" gives three digits and fails.
  if (at == start || at - start > most) return false;
  return std::from_chars(text.data() + start, text.data() + at, out).ec == std::errc();
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must already be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

int64_t DayNumber(const CalendarDate& date) {
  // Days from civil (H. Hinnant's algorithm).
  const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
  // era -1, which keeps `yoe` within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months count from March as 0, with January and February as 10 and 11 of the year before, so a
  // leap day falls at the year's end and shifts no later month.
  const int64_t mp = (date.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days; the last term makes 1 January 1970 day 0 (era 4, yoe 369, doy 306,
  // doe 135080: 584388 + 135080 - 719468).
  return era * 146097 + doe - 719468;
}

std::optional<int64_t> LoanDay(std::string_view stored) {
  const std::string_view text = Trim(stored);
  size_t at = 0;
  int month = 0, day = 0, year = 0;
  if (!TakeNumber(text, at, 2, month) || at >= text.size()) return std::nullopt;
  // The first separator found must also be the second: "3/5-2020" is refused.
  const char sep = text[at];
  if (sep != '-' && sep != '/') return std::nullopt;
  ++at;
  if (!TakeNumber(text, at, 2, day) || at >= text.size() || text[at] != sep) return std::nullopt;
  ++at;
  const size_t year_from = at;
  // The year needs exactly four digits with nothing after them, so "3/5/24" is no date.
  if (!TakeNumber(text, at, 4, year) || at != text.size() || at - year_from != 4) return std::nullopt;
  // The month is tested before DaysInMonth is reached. 02-29-2023 fails here, 02-29-2024 passes.
  if (month < 1 || month > 12 || year < 1 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return DayNumber({year, month, day});
}

std::optional<int> ParseOnLoanDays(std::string_view typed) {
  const std::string_view text = Trim(typed);
  int days = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
  // `end` short of the text's end refuses "12x"; a number too large for an int comes back as an
  // error in `ec`.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || days < 0 || days > kMostOnLoanDays)
    return std::nullopt;
  return days;
}

Status FindLoansByAge(Library& library, const CalendarDate& today, int days, Progress& progress, LoansByAge& out) {
  out = {};
  if (library.RefreshRecordCount() == ReadResult::Error) return library.ReadFailure();
  const int32_t n = library.record_count();
  // The comparison below is strict: with 30 days on 31 March, `before` is 1 March, so a loan of
  // that day is left out and one of the day before is listed.
  const int64_t before = DayNumber(today) - days;
  struct Dated {
    int64_t day;
    int32_t record;
  };
  std::vector<Dated> dated;
  std::vector<int32_t> unreadable;
  LibraryScan scan(library);
  for (int32_t r = 1; r <= n; ++r) {
    progress.step(r, n);
    const uint8_t* bytes = nullptr;
    const ReadResult got = scan.Raw(r, n, bytes);
    // `out` is filled only after the whole pass, so a failed read leaves it empty.
    if (got == ReadResult::Error) return library.ReadFailure();
    if (got == ReadResult::EndOfFile) break;
    const StoredFields fields{bytes};
    const std::string_view borrower = fields.text(ItemField::On_Loan_To);
    // The borrower alone decides whether an item is on loan; a date without one is ignored.
    if (BlankTrimmedLength(borrower.data(), borrower.size()) == 0) continue;
    const std::optional<int64_t> day = LoanDay(fields.text(ItemField::Loaned_On));
    // An unreadable date is kept whatever `days` is, since its age can't be told.
    if (!day) {
      unreadable.push_back(r);
    } else if (*day < before) {
      dated.push_back({*day, r});
    }
  }
  // Records were gathered in ascending order, and the stable sort keeps that within one day.
  std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.day < b.day; });
  out.records.reserve(dated.size() + unreadable.size());
  for (const Dated& d : dated) out.records.push_back(d.record);
  out.records.insert(out.records.end(), unreadable.begin(), unreadable.end());
  out.unreadable = static_cast<int32_t>(unreadable.size());
  return Status::Ok();
}

int LoanAgeHeader(const Settings& settings, int current) {
  auto shows_both = [&settings](int index) {
    bool borrower = false, date = false;
    // The layout table counts headers and columns from 1.
    for (int column = 1; column <= kListColumns; ++column) {
      // Codes 11 and 12 are the On_Loan_To text and Loaned_On; code 10 shows only YES or NO, so it
      // does not count as the borrower.
      const int code = settings.ListFieldCode.get(index + 1, column);
      borrower = borrower || code == 11;
      date = date || code == 12;
    }
    return borrower && date;
  };
  if (current >= 0 && current < kListHeaders && shows_both(current)) return current;
  for (int h = 0; h < kListHeaders; ++h)
    if (shows_both(h)) return h;
  return current;
}

std::string UnreadableLoanDatesText(int32_t count) {
  return std::to_string(count) + (count == 1
                                      ? " item on loan has a loan date that cannot be read; it is listed last."
                                      : " items on loan have a loan date that cannot be read; they are listed last.");
}

Status BuildLoansByAgeList(RecordList& list, Library& library, const Settings& settings, const CalendarDate& today,
                           int days, Progress& progress, Prompts& prompts, LoansByAge& found) {
  if (Status s = FindLoansByAge(library, today, days, progress, found); !s) return s;
  // The header goes first because BuildFromRecords formats its lines under the current one. That
  // build does not sort, even for a self-sorting list, so the oldest loan stays on top.
  list.set_current_header(LoanAgeHeader(settings, list.current_header()));
  return list.BuildFromRecords(library, settings, found.records, progress, prompts);
}

}  // namespace vantrel
