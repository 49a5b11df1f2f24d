// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record list: one line per listed record under one of the seven column
// headers, with the record number it shows. Lines are Windows-1252 bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "common/prompts.h"
#include "common/status.h"
#include "lists/record_list_store.h"
#include "search/search_criteria.h"
#include "storage/item_fields.h"
#include "storage/item_record.h"
#include "storage/library_file.h"
#include "storage/settings.h"

namespace vantrel {

inline constexpr int32_t kListLimit = 32000;
inline constexpr const char* kInitialListCaption = "XX of XXXX Records Listed";

// An entry's line lies in its list's own storage (one block for many lines,
// not an allocation each): it stays valid while the list keeps the entry.
struct ListEntry {
  ListEntry() = default;
  ListEntry(std::string_view l, int32_t r) : line(l), record(r) {}
  ListEntry(const char* l, int32_t r) : line(l), record(r) {}
  ListEntry(const std::string& l, int32_t r) : line(l), record(r) {}
  // A line from a temporary would not outlive the statement.
  ListEntry(std::string&&, int32_t) = delete;

  std::string_view line;
  int32_t record = 0;
};

// List field codes run 1..kLastListFieldCode; 0 is a column not in use.
inline constexpr int kLastListFieldCode = 15;
// The record field a column of this code shows; nothing for codes not in use.
std::optional<ItemField> ListCodeField(int code);
// Header title of a field code (1..15); empty for 0.
std::string ListFieldTitle(const Settings& settings, int code);
// Width a column of this code takes in an entry line, given its stored width
// (limited to 0..the width of its record field).
int ListColumnTextWidth(int code, int stored_width);
// The widest a column of this code can be: its record field, or the width of
// its own for the numbers and the loan flag; 0 for codes not in use.
int ListColumnMaxWidth(int code);
// Spaces after a column, given the stored gap (limited to 0..kMaxListColumnGap).
inline constexpr int kMaxListColumnGap = 100;
int ListColumnGapWidth(int stored_gap);

// Value cut down to whole cents, always with two decimals: 12 -> "12.00",
// 0.5 -> ".50", 0 -> ".00".
std::string MoneyText(double value);

// The entry line of a record under header `header_index` (0..6).
std::string FormatListLine(const ItemRecord& record, const Settings& settings, int header_index);

// A header's columns read from the settings once, for formatting many lines:
// the same line as FormatListLine, from a decoded record or straight from the
// record's 1357 stored bytes.
class ListLineFormat {
 public:
  ListLineFormat(const Settings& settings, int header_index);
  void Append(std::string& out, const ItemRecord& record) const;
  void AppendStored(std::string& out, const uint8_t* bytes) const;
  // The line from stored bytes into the store.
  std::string_view StoreStored(ListLineStore& store, const uint8_t* bytes) const;
  // The most bytes a line takes but for a number or money text longer than its column.
  size_t usual_length() const { return usual_length_; }

 private:
  template <typename Fields>
  void AppendFields(std::string& out, const Fields& fields) const;
  template <typename Fields>
  char* PutFields(char* out, const Fields& fields) const;
  char* PutStored(char* out, const uint8_t* bytes) const;

  struct Piece {
    int code;   // 1..kLastListFieldCode
    int width;  // the column's text width
    int gap;    // spaces after it
    // From stored bytes, the column's bytes are copied sixteen at a time from
    // here (a FirstW column whose copy stays within the record); 0 otherwise.
    size_t wide_from = 0;
  };
  std::vector<Piece> pieces_;
  size_t usual_length_ = 0;
  size_t longest_ = 0;  // with numbers and money at their longest
};
// The title line of a header, lined up with its entry lines.
std::string HeaderTitleLine(const Settings& settings, int header_index);
// The seven title lines, in header order.
std::vector<std::string> HeaderTitleLines(const Settings& settings);

// An entry line of a header as a screen reader reads it, each column after its
// caption ("Title: Beta Songs, Media Type: Audio CD"), blank columns left out;
// a header without columns gives the line as it is.
std::string ReadListLine(const Settings& settings, int header_index, std::string_view line);

// « 12  of  250  Records Listed»
std::string CaptionText(int32_t entry_count, int32_t record_count);

// Stable, case-insensitive order of the lines (Windows-1252 upper case, byte order).
void SortEntries(std::vector<ListEntry>& entries);

class ListSortSpace;

class RecordList {
 public:
  // The list keeps a pool of its own for its lines' blocks, and once sorted
  // the sort's working memory; a copy starts both afresh.
  RecordList();
  ~RecordList();
  RecordList(const RecordList& other) : RecordList() { *this = other; }
  RecordList& operator=(const RecordList& other);
  RecordList(RecordList&&) noexcept;
  RecordList& operator=(RecordList&&) noexcept;

  const std::vector<ListEntry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // New lists are kept in ascending line order when on.
  void set_self_sorting(bool on) { self_sorting_ = on; }
  bool self_sorting() const { return self_sorting_; }

  // The header in force, 0..6; every line formatting uses it.
  int current_header() const { return current_header_; }
  void set_current_header(int index) { current_header_ = index; }

  // The record count read when the list was last built or searched.
  int32_t record_count() const { return record_count_; }
  // The window title for the list as it stands.
  std::string CaptionText() const;
  std::string CaptionText(int32_t record_count) const;

  // A new list of every record matching the criteria, up to `limit` entries.
  Status BuildNew(Library& library, const Settings& settings, const SearchCriteria& criteria, Progress& progress,
                  Prompts& prompts, int32_t limit = kListLimit);
  // A new list of `records`, in the order given (never sorted), up to `limit` entries.
  Status BuildFromRecords(Library& library, const Settings& settings, const std::vector<int32_t>& records,
                          Progress& progress, Prompts& prompts, int32_t limit = kListLimit);
  // Removes the entries whose records do not match; the others keep order and line.
  Status NarrowBySearch(Library& library, const SearchCriteria& criteria, Progress& progress);
  // Formats every line again under the current header; sorts afterwards when the
  // settings ask for it.
  Status Reformat(Library& library, const Settings& settings, Progress& progress);
  void Sort(Progress& progress);
  void RemoveHighlighted(const std::vector<bool>& highlighted, Progress& progress);
  void KeepOnlyHighlighted(const std::vector<bool>& highlighted, Progress& progress);

  void clear() {
    entries_.clear();
    lines_.clear();
  }
  // For tests and benchmarks that fill a list directly; the lines are copied.
  void assign(const std::vector<ListEntry>& entries);

  // A build over at least this many records reads, matches and formats the
  // second half of the library on a second thread while this one does the
  // first, where the process may use two cores and the file takes reads from
  // two threads at once. The list is the same either way.
  static constexpr int32_t kTwoThreadsFrom = 2048;
  // For tests: two threads from `records` on, even on one core, this one
  // starting once the second has taken its first records (so that both have
  // a share however small the library).
  void force_two_threads_from(int32_t records) { forced_two_threads_from_ = records; }

 private:
  struct Half;
  Status ReadError(const Library& library) const;
  bool UseTwoThreads(const Library& library, int32_t records) const;
  Status BuildOnOneThread(Library& library, const SearchCriteria& criteria, const ListLineFormat& format,
                          Progress& progress, Prompts& prompts, int32_t limit);
  Status BuildInTwo(Library& library, const SearchCriteria& criteria, const ListLineFormat& format, Progress& progress,
                    Prompts& prompts, int32_t limit);
  void RemoveWhere(const std::vector<bool>& highlighted, bool remove_highlighted, Progress& progress);
  void SortInPlace();

  std::vector<ListEntry> entries_;
  ListLineStore lines_;
  std::unique_ptr<ListSortSpace> sort_space_, second_sort_space_;
  // Kept from build to build: the second thread's entries as it took them and
  // in record order, and room for a merge.
  std::vector<ListEntry> second_taken_, second_half_, spare_;
  int32_t forced_two_threads_from_ = 0;
  bool self_sorting_ = false;
  int current_header_ = 0;
  int32_t record_count_ = 0;
};

}  // namespace vantrel
