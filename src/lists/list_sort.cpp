#include "lists/list_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

// Upper-cased copies of the lines (in one block), ordered with a plain byte
// comparison: the same order as AnsiCompareNoCase, at a fraction of the cost
// per comparison. Equal keys keep their order (the index decides), as a stable
// sort would.
struct SortKey {
  uint64_t head;  // eight bytes of the key from the depth sorted on, big-endian, zeros past its end
  const char* text;
  uint32_t size;
  uint32_t index;
};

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
    const int c = std::string_view(a.text + depth, a.size - depth).compare(std::string_view(b.text + depth, b.size - depth));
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
// is the same in every key costs no pass. `counts` holds 8 * 256 entries.
void RadixByHead(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts) {
  const size_t n = static_cast<size_t>(end - begin);
  std::fill(counts, counts + 8 * 256, 0u);
  for (const SortKey* k = begin; k != end; ++k)
    for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b) * 256 + ((k->head >> (8 * b)) & 0xFF)];
  SortKey* from = begin;
  SortKey* to = scratch;
  for (int b = 0; b < 8; ++b) {
    uint32_t* c = counts + static_cast<size_t>(b) * 256;
    if (c[(begin->head >> (8 * b)) & 0xFF] == n) continue;
    uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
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

// Keys sharing their first `depth` bytes (all at least that long), heads taken
// at `depth`: radix by head, then each run of equal heads from the first byte
// its keys do not all share (lines of one title share dozens), and so on.
void SortKeysFrom(SortKey* begin, SortKey* end, SortKey* scratch, uint32_t* counts, size_t depth) {
  if (end - begin < 32) {
    std::sort(begin, end, HeadThenRest{depth});
    return;
  }
  RadixByHead(begin, end, scratch, counts);
  for (SortKey* run = begin; run != end;) {
    SortKey* run_end = run + 1;
    bool full = run->size >= depth + 8;
    while (run_end != end && run_end->head == run->head) {
      full = full && run_end->size >= depth + 8;
      ++run_end;
    }
    if (run_end - run > 1) {
      if (full) {
        size_t common = run->size;
        for (const SortKey* k = run + 1; k != run_end; ++k)
          common = CommonPrefix(run->text, k->text, depth + 8, std::min<size_t>(common, k->size));
        for (SortKey* k = run; k != run_end; ++k) k->head = HeadAt(*k, common);
        SortKeysFrom(run, run_end, scratch, counts, common);
      } else {
        // A key ending inside the head (its zeros may stand for its end).
        std::sort(run, run_end, LessFrom{depth});
      }
    }
    run = run_end;
  }
}

}  // namespace

std::vector<size_t> SortedListOrder(const std::vector<ListEntry>& entries) {
  // The working memory stays for the next sort (a few MB for a full list), so
  // each sort does not fault in fresh pages for its keys all over again.
  struct Workspace {
    std::vector<char> upper;
    std::vector<SortKey> keys, scratch;
  };
  thread_local Workspace w;
  size_t total = 0;
  for (const ListEntry& e : entries) total += e.line.size();
  if (w.upper.size() < total + 1) w.upper.resize(total + 1);
  if (w.keys.size() < entries.size()) {
    w.keys.resize(entries.size());
    w.scratch.resize(entries.size());
  }
  char* at = w.upper.data();
  SortKey* key = w.keys.data();
  for (const ListEntry& e : entries) {
    AnsiUpperCopy(at, e.line.data(), e.line.size());
    *key = {0, at, static_cast<uint32_t>(e.line.size()), static_cast<uint32_t>(key - w.keys.data())};
    key->head = HeadAt(*key, 0);
    ++key;
    at += e.line.size();
  }
  uint32_t counts[8 * 256];
  SortKeysFrom(w.keys.data(), key, w.scratch.data(), counts, 0);
  std::vector<size_t> order;
  order.reserve(entries.size());
  for (const SortKey* k = w.keys.data(); k != key; ++k) order.push_back(k->index);
  return order;
}

void SortEntries(std::vector<ListEntry>& entries) {
  std::vector<size_t> order = SortedListOrder(entries);
  std::vector<ListEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace vantrel
