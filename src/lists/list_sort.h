// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of a list's lines: case-insensitive (Windows-1252 upper case, then
// byte order), stable.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lists/record_list.h"

namespace vantrel {

// A line's upper-cased copy and where it came from; `head` holds eight bytes
// of the copy from the depth being sorted on, big-endian, zeros past its end.
struct ListSortKey {
  uint64_t head;
  const char* text;
  uint32_t size;
  uint32_t index;
};

// The sort's working memory (upper-cased copies, keys and the entries in
// order, a few MB for a full list), kept by its owner from one sort to the next so that each sort does
// not fault in fresh pages for it all over again.
class ListSortSpace {
 public:
  // Puts the entries in order; equal lines keep their order. Entries already in
  // order are left as they are (a library kept sorted lists in order).
  void Sort(std::vector<ListEntry>& entries);
  // Whether the last Sort left a key for each entry, having had to sort them.
  bool keyed() const { return keyed_; }
  // After a keyed Sort: the upper-cased line of entries[i], whose byte order
  // is the entries' order.
  std::string_view key(size_t i) const { return {keys_[i].text, keys_[i].size}; }

  // Two runs of entries, each in order (by Sort through the space given), into
  // one in order; an entry of `a` comes before an equal one of `b`.
  static void Merge(const std::vector<ListEntry>& a, const ListSortSpace& a_keys, const std::vector<ListEntry>& b,
                    const ListSortSpace& b_keys, std::vector<ListEntry>& out);

 private:
  bool keyed_ = false;
  std::vector<char> upper_;
  std::vector<ListSortKey> keys_, scratch_;
  std::vector<ListEntry> sorted_;
};

}  // namespace vantrel
