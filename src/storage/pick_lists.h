// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two pick lists, media types and categories: one entry per line in
// media.lst and category.lst, Windows-1252 bytes, lines ended by CR LF.
#include <filesystem>
#include <string>
#include <vector>

#include "common/status.h"
#include "storage/output_file.h"

namespace vantrel {

inline constexpr const char* kMediaListFileName = "media.lst";
inline constexpr const char* kCategoryListFileName = "category.lst";
// Widths of the record fields the entries go into.
inline constexpr size_t kMediaTypeMaxLength = 20;
inline constexpr size_t kCategoryMaxLength = 30;
// A line longer than this (only a damaged or foreign file has one) is cut here.
inline constexpr size_t kListLineLimit = 64 * 1024;

// The lists the combo boxes and the Lock On box offer, each sorted: the two
// pick lists and the ratings.
struct PickLists {
  std::vector<std::string> media_types;
  std::vector<std::string> categories;
  std::vector<std::string> rated;
};

// The built-in lists, in their shipped order.
const std::vector<std::string>& DefaultMediaTypes();  // 105 entries
const std::vector<std::string>& DefaultCategories();  // 90 entries

struct ListLoad {
  Status status;
  std::vector<std::string> entries;
};

// Each entry followed by CR LF, nothing else.
std::string ListFileText(const std::vector<std::string>& entries);
// Replaces the file with the entries in the order given.
Status WriteListFile(const std::filesystem::path& file, const std::vector<std::string>& entries,
                     FileOps& ops = SystemFileOps());
// Every line of the file, in file order. CR LF, LF or CR end a line; a last line
// without an end is read too; empty lines are entries like any other.
ListLoad ReadListFile(const std::filesystem::path& file);

// Ascending without regard to letter case; equal entries keep their order.
void SortListEntries(std::vector<std::string>& entries);
// Writes the entries sorted as the list boxes hold them.
Status SaveList(const std::filesystem::path& file, std::vector<std::string> entries, FileOps& ops = SystemFileOps());

Status WriteDefaultMediaTypeList(const std::filesystem::path& dir, FileOps& ops = SystemFileOps());
Status WriteDefaultCategoryList(const std::filesystem::path& dir, FileOps& ops = SystemFileOps());
// The list file's entries; where something other than a file (a pipe, a
// folder) has the name, the built-in list, with a status that says so.
ListLoad LoadMediaTypeList(const std::filesystem::path& dir);
ListLoad LoadCategoryList(const std::filesystem::path& dir);

// Start-up: a list file that is missing or empty gets the built-in list. Both
// files are checked; the first failure is returned.
Status EnsureListFiles(const std::filesystem::path& dir, FileOps& ops = SystemFileOps());

}  // namespace vantrel
