// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Libraries the tool tests build byte by byte, and what they read back of them.
#include <string>
#include <utility>
#include <vector>

#include "support/record_bytes.h"

namespace vantrel::testing {

// Titles of the live records of a library file, read from its bytes.
inline std::vector<std::string> StoredTitles(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at + RecordBytes::kSize <= bytes.size(); at += 1500) {
    std::string t = bytes.substr(at + 4, 50);
    out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
  }
  return out;
}

// Three records the sort puts in another order ("Apple", "apple", "cherry" by
// title); record 1 carries the count and, when asked, the edit lock.
inline std::string SortLibraryBytes(bool lock) {
  const std::pair<const char*, const char*> rows[] = {{"cherry", "B"}, {"Apple", "Z"}, {"apple", "A"}};
  std::vector<std::string> slots;
  for (const auto& [title, artist] : rows) {
    RecordBytes r = RecordBytes::Blank().title(title).artist(artist);
    if (slots.empty()) r.record_count(3).edit_lock(lock);
    slots.push_back(r);
  }
  return LibraryBytes(slots);
}

}  // namespace vantrel::testing
