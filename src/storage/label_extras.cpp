// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/label_extras.h"

#include "storage/safe_file.h"
#include "storage/side_file_lines.h"

namespace vantrel {
namespace {

constexpr std::string_view kFirstLine = "Vantrel labels 1";
// Far more than the file ever holds; a larger file is not ours.
constexpr std::size_t kMostBytes = 4096;

}  // namespace

std::string FormatLabelExtras(const LabelExtras& extras) {
  std::string out(kFirstLine);
  out += '\n';
  out += extras.barcode ? "barcode 1\n" : "barcode 0\n";
  return out;
}

LabelExtras ParseLabelExtras(std::string_view text) {
  LabelExtras extras;
  const bool ours = ForEachLineAfter(text, kFirstLine, [&](std::string_view line) {
    if (line == "barcode 1") extras.barcode = true;
    else if (line == "barcode 0") extras.barcode = false;
  });
  return ours ? extras : LabelExtras{};
}

LabelExtras LoadLabelExtras(const std::filesystem::path& folder) {
  // Read as the program's other files are: without waiting on a pipe, and
  // only when it is a plain file.
  std::string text;
  const Result<ReadOutcome> read = ReadFileStart(folder / kLabelExtrasFileName, kMostBytes + 1, text);
  if (read.outcome != ReadOutcome::Ok || text.size() > kMostBytes) return {};
  return ParseLabelExtras(text);
}

Status SaveLabelExtras(const std::filesystem::path& folder, const LabelExtras& extras, FileOps& ops) {
  Status s = ReplaceFileContents(folder / kLabelExtrasFileName, FormatLabelExtras(extras), ops);
  if (!s)
    return Status::Error("The label choices could not be saved in " + (folder / kLabelExtrasFileName).string() + ": " +
                         s.message());
  return s;
}

}  // namespace vantrel
