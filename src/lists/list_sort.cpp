// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

// Keys are ordered with a plain byte comparison of the upper-cased copies: the
// same order as AnsiCompareNoCase, at a fraction of the cost per comparison.
// Equal keys keep their order (the index decides), as a stable sort would.
using SortKey = ListSortKey;

uint64_t HeadAt(const SortKey& k, size_t depth) {
  if (k.size >= depth + 8) {
    uint64_t head;
    std::memcpy(&head, k.text + depth, 8);
    return __builtin_bswap64(head);
  }
  uint64_t head = 0;
  for (size_t i = depth; i < depth + 8; ++i)
    head = (head << 8) | (i < k.size ? static_cast<unsigned char>(k.text[i]) : 0u);
  return head;
}

// Keys sharing their first `depth` bytes, by the rest of the bytes, then by index.
struct LessFrom {
  size_t depth;
  bool operator()(const SortKey& a, const SortKey& b) const {
    const int c =
        std::string_view(a.text + depth, a.size - depth).compare(std::string_view(b.text + depth, b.size - depth));
    return c != 0 ? c < 0 : a.index < b.index;
  }
};

// Keys sharing their first `depth` bytes, heads taken at `depth`: the head
// settles most comparisons; a key ending inside it (whose zeros may stand for
// its end) is compared from `depth`.
struct HeadThenRest {
  size_t depth;
  bool operator()(const SortKey& a, const SortKey& b) const {
    if (a.head != b.head) return a.head < b.head;
    const size_t skip = a.size >= depth + 8 && b.size >= depth + 8 ? depth + 8 : depth;
    return LessFrom{skip}(a, b);
  }
};

// Stable by head: one byte of it a pass, least significant first; a byte that
// is the same in every key costs no pass, and a pass sums only the counts
// between the byte's lowest and highest possible values (the AND and the OR of
// the heads): the runs sorted are mostly small, where 256 counts a pass would
// cost more than the keys. `counts` holds 8 * 256 entries.
void RadixByHead(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts) {
  const size_t n = static_cast<size_t>(end - begin);
  std::fill(counts, counts + 8 * 256, 0u);
  uint64_t all_and = ~uint64_t{0}, all_or = 0;
  for (const SortKey* k = begin; k != end; ++k) {
    for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b) * 256 + ((k->head >> (8 * b)) & 0xFF)];
    all_and &= k->head;
    all_or |= k->head;
  }
  SortKey* from = begin;
  SortKey* to = scratch;
  for (int b = 0; b < 8; ++b) {
    const unsigned lo = (all_and >> (8 * b)) & 0xFF, hi = (all_or >> (8 * b)) & 0xFF;
    if (lo == hi) continue;
    uint32_t* c = counts + static_cast<size_t>(b) * 256;
    uint32_t sum = 0;
    for (unsigned v = lo; v <= hi; ++v) {
      const uint32_t here = c[v];
      c[v] = sum;
      sum += here;
    }
    for (const SortKey* k = from; k != from + n; ++k) to[c[(k->head >> (8 * b)) & 0xFF]++] = *k;
    std::swap(from, to);
  }
  if (from != begin) std::copy(from, from + n, begin);
}

// How many leading bytes `a` and `b` share, given that they share `from`, up to `most`.
size_t CommonPrefix(const char* a, const char* b, size_t from, size_t most) {
  size_t same = from;
  for (uint64_t x, y; same + 8 <= most; same += 8) {
    std::memcpy(&x, a + same, 8);
    std::memcpy(&y, b + same, 8);
    if (x != y) break;
  }
  while (same < most && a[same] == b[same]) ++same;
  return same;
}

// How many keys ahead a pass over keys asks for the text it will read.
constexpr ptrdiff_t kAhead = 8;

void SortRunsFrom(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts, size_t depth);

// Keys sharing their first `depth` bytes (all at least that long), heads taken
// at `depth`: radix by head, then each run of equal heads from the first byte
// its keys do not all share (lines of one title share dozens), and so on.

void SortKeysFrom(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts, size_t depth) {
  if (end - begin < 32) {
    std::sort(begin, end, HeadThenRest{depth});
    return;
  }
  RadixByHead(begin, end, scratch, counts);
  SortRunsFrom(begin, end, scratch, counts, depth);
}

// Keys sharing their first `depth` bytes, in order of their heads taken at
// `depth`: each run of equal heads sorted by what follows.
void SortRunsFrom(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts, size_t depth) {
  for (SortKey* run = begin; run != end;) {
    SortKey* run_end = run + 1;
    bool full = run->size >= depth + 8;
    while (run_end != end && run_end->head == run->head) {
      full = full && run_end->size >= depth + 8;
      ++run_end;
    }
    if (run_end - run > 1) {
      if (full) {
        // Each key's text is asked for a few keys ahead, so that the loads
        // overlap rather than wait in turn.
        size_t common = run->size;
        for (const SortKey* k = run + 1; k != run_end; ++k) {
          if (run_end - k > kAhead) __builtin_prefetch(k[kAhead].text + depth + 8);
          common = CommonPrefix(run->text, k->text, depth + 8, std::min<size_t>(common, k->size));
        }
        for (SortKey* k = run; k != run_end; ++k) {
          if (run_end - k > kAhead) __builtin_prefetch(k[kAhead].text + common);
          k->head = HeadAt(*k, common);
        }
        SortKeysFrom(run, run_end, scratch, counts, common);
      } else {
        // A key ending inside the head (its zeros may stand for its end).
        std::sort(run, run_end, LessFrom{depth});
      }
    }
    run = run_end;
  }
}

// AnsiCompareNoCase(a, b) < 0, with the run of equal bytes the lines of one
// title share passed eight bytes at a time.
bool LessNoCase(std::string_view a, std::string_view b) {
  const size_t most = std::min(a.size(), b.size());
  for (size_t i = 0;; ++i) {
    i = CommonPrefix(a.data(), b.data(), i, most);
    if (i == most) return a.size() < b.size();
    const auto x = static_cast<unsigned char>(AnsiUpperChar(a[i]));
    const auto y = static_cast<unsigned char>(AnsiUpperChar(b[i]));
    if (x != y) return x < y;
  }
}

bool InOrder(const std::vector<ListEntry>& entries) {
  for (size_t i = 1; i < entries.size(); ++i)
    if (LessNoCase(entries[i].line, entries[i - 1].line)) return false;
  return true;
}

}  // namespace

void ListSortSpace::Merge(const std::vector<ListEntry>& a, const ListSortSpace& a_keys, const std::vector<ListEntry>& b,
                          const ListSortSpace& b_keys, std::vector<ListEntry>& out) {
  out.clear();
  out.reserve(a.size() + b.size());
  const bool keyed = a_keys.keyed() && b_keys.keyed();
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool b_first = keyed ? b_keys.key(j) < a_keys.key(i) : LessNoCase(b[j].line, a[i].line);
    out.push_back(b_first ? b[j++] : a[i++]);
  }
  out.insert(out.end(), a.begin() + static_cast<ptrdiff_t>(i), a.end());
  out.insert(out.end(), b.begin() + static_cast<ptrdiff_t>(j), b.end());
}

void ListSortSpace::Sort(std::vector<ListEntry>& entries) {
  keyed_ = false;
  const size_t n = entries.size();
  if (n < 2 || InOrder(entries)) return;
  keyed_ = true;
  size_t total = 0;
  for (const ListEntry& e : entries) total += e.line.size();
  if (upper_.size() < total + 1) upper_.resize(total + 1);
  if (keys_.size() < n) {
    keys_.resize(n);
    scratch_.resize(n);
  }
  // The first eight bytes of every line, upper-cased, put the keys in order of
  // their heads; the upper-cased copies are then written in that order, so
  // that each run of equal heads finds its keys' texts side by side rather
  // than all over the copies.
  SortKey* key = keys_.data();
  for (const ListEntry& e : entries) {
    SortKey& k = *key++;
    char head[16];  // sixteen bytes go in one step
    k.size = static_cast<uint32_t>(e.line.size());
    k.index = static_cast<uint32_t>(&k - keys_.data());
    k.text = head;
    AnsiUpperCopy(head, e.line.data(), std::min<size_t>(k.size, 16));
    k.head = HeadAt(k, 0);
  }
  uint32_t counts[8 * 256];
  RadixByHead(keys_.data(), key, scratch_.data(), counts);
  char* at = upper_.data();
  for (SortKey* k = keys_.data(); k != key; ++k) {
    if (key - k > kAhead) __builtin_prefetch(entries[k[kAhead].index].line.data());
    const std::string_view line = entries[k->index].line;
    // Sixteen bytes a step, the last step overlapping the one before rather
    // than a byte at a time.
    const size_t size = line.size(), most = size & ~size_t{15};
    if (most > 0) {
      AnsiUpperCopy(at, line.data(), most);
      if (most < size) AnsiUpperCopy(at + size - 16, line.data() + size - 16, 16);
    } else {
      AnsiUpperCopy(at, line.data(), size);
    }
    k->text = at;
    at += line.size();
  }
  SortRunsFrom(keys_.data(), key, scratch_.data(), counts, 0);
  // Gathered into the other vector (independent loads, which overlap), which
  // then keeps the old order's storage for the next sort.
  sorted_.clear();
  sorted_.reserve(n);
  for (const SortKey* k = keys_.data(); k != key; ++k) sorted_.push_back(entries[k->index]);
  entries.swap(sorted_);
  sorted_.clear();
}

void SortEntries(std::vector<ListEntry>& entries) {
  ListSortSpace space;
  space.Sort(entries);
}

}  // namespace vantrel
