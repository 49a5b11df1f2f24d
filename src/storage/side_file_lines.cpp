// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/side_file_lines.h"

namespace vantrel {

// Walks the text through views, without copying, and checks the first line before it hands the
// later ones, blank ones included, to the callback.
bool ForEachLineAfter(std::string_view text, std::string_view first_line,
                      const std::function<void(std::string_view)>& each) {
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != first_line) return false;
      first = false;
      continue;
    }
    each(line);
  }
  // Empty text has no first line, so it gives false.
  return !first;
}

}  // namespace vantrel
