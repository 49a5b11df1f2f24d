// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search_replace.h"

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "lending/lending.h"

namespace vantrel {

// Replaces a field's value across the library in one pass over the record numbers, after the
// button handler has checked the typed texts and converted them from UTF-8. The pass makes the
// same comparison as ReplaceMatches, with the search side prepared once, so the two must change
// together. Each write goes out at once and nothing is rolled back, which is why the count of
// changed records comes back even with an error.
bool ReplaceMatches(std::string_view stored, std::string_view search_ansi) {
  return AnsiUpper(TrimRight(stored)) == AnsiUpper(TrimRight(search_ansi));
}

Result<int32_t> ReplaceThroughout(Library& library, ItemField field, std::string_view search_ansi,
                                  std::string_view replacement_ansi, Progress& progress) {
  ProgressScope scope(progress, kReplaceCaption);
  // The count is refreshed before the pass and then held, so records added while it runs are not
  // visited.
  if (library.RefreshRecordCount() == ReadResult::Error) return {0, library.ReadFailure()};
  const ItemFieldInfo& info = FieldInfo(field);
  const std::string wanted = AnsiUpper(TrimRight(search_ansi));
  const int32_t count = library.record_count();
  int32_t changed = 0;
  ItemRecord record;
  for (int32_t i = 1; i <= count; ++i) {
    progress.step(i, count);
    ReadResult r = library.ReadRecord(i, record);
    if (r == ReadResult::Error) return {changed, library.ReadFailure()};
    // Running out of records early ends the pass normally: the status is Ok and the count so far
    // stands.
    if (r == ReadResult::EndOfFile) break;
    if (AnsiUpper(TrimRight(Text(record, field))) != wanted) continue;
    SetText(record, field, replacement_ansi);
    if (Status s = library.WriteItemField(i, info.offset, info.width, record); !s) return {changed, s};
    ++changed;
  }
  return {changed, Status::Ok()};
}

bool RunSearchAndReplace(Library& library, int field_index, const std::string& search_utf8,
                         const std::string& replacement_utf8, Progress& progress, Prompts& prompts) {
  // Only 0 to 2 name a field; any other index, such as -1, is refused without a message.
  if (field_index < 0 || field_index >= static_cast<int>(std::size(kReplaceFields))) return false;
  if (TrimRight(search_utf8).empty() || TrimRight(replacement_utf8).empty()) {
    prompts.inform(kIncompleteMessage, Icon::Information);
    return false;
  }
  std::string bad;
  std::optional<std::string> search = Utf8ToAnsi(search_utf8, &bad);
  // A search text the library cannot hold matches nothing; a replacement it
  // cannot hold would be stored changed.
  if (!search) {
    prompts.inform(kNoMatchesMessage, Icon::Stop);
    return false;
  }
  std::optional<std::string> replacement = Utf8ToAnsi(replacement_utf8, &bad);
  if (!replacement) {
    prompts.inform(UnstorableTextMessage("replacement", bad), Icon::Exclamation);
    return false;
  }
  Result<int32_t> r = ReplaceThroughout(library, kReplaceFields[field_index], *search, *replacement, progress);
  if (!r.status) {
    prompts.inform(r.status.message() + "\r\n\r\n" + NumberText(static_cast<int64_t>(r.outcome)) +
                       " Records had been changed before it stopped.",
                   Icon::Stop);
    // A failure after 3 changed records still returns true, because the library no longer holds
    // what it did before.
    return r.outcome > 0;
  }
  if (r.outcome == 0) {
    prompts.inform(kNoMatchesMessage, Icon::Stop);
    return false;
  }
  prompts.inform(NumberText(static_cast<int64_t>(r.outcome)) + " Records have been changed.", Icon::Information);
  return true;
}

}  // namespace vantrel
