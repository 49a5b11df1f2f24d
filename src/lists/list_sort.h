#pragma once
// The order of a list's lines: case-insensitive (Windows-1252 upper case, then
// byte order), stable.
#include <cstddef>
#include <cstdint>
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
  // Puts the entries in order; equal lines keep their order.
  void Sort(std::vector<ListEntry>& entries);

 private:
  std::vector<char> upper_;
  std::vector<ListSortKey> keys_, scratch_;
  std::vector<ListEntry> sorted_;
};

}  // namespace vantrel
