// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the labels print beyond the layout ZORLABEL.CFG holds (whether each label
// carries the barcode of its catalog number), kept in vantrel-labels.cfg beside
// it: ZORLABEL.CFG keeps its 24 bytes, and the stations that read only it print
// as before. A missing or garbled file reads as the initial choices.
#include <filesystem>
#include <string>
#include <string_view>

#include "common/status.h"
#include "storage/file_commit.h"

namespace vantrel {

inline constexpr const char* kLabelExtrasFileName = "vantrel-labels.cfg";

struct LabelExtras {
  bool barcode = false;
  bool operator==(const LabelExtras&) const = default;
};

std::string FormatLabelExtras(const LabelExtras& extras);
// A text without the first line is not ours and gives the initial choices.
LabelExtras ParseLabelExtras(std::string_view text);

LabelExtras LoadLabelExtras(const std::filesystem::path& folder);
// Written whole: a reader meets the old file or the new one.
Status SaveLabelExtras(const std::filesystem::path& folder, const LabelExtras& extras, FileOps& ops = SystemFileOps());

}  // namespace vantrel
