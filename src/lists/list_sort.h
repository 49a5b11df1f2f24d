#pragma once
// The order of a list's lines: case-insensitive (Windows-1252 upper case, then
// byte order), stable.
#include <cstddef>
#include <vector>

#include "lists/record_list.h"

namespace vantrel {

// Positions of `entries` in sorted order; equal lines keep their order.
std::vector<size_t> SortedListOrder(const std::vector<ListEntry>& entries);

}  // namespace vantrel
