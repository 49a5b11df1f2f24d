// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/import_common.h"

#include <system_error>

#include "common/number_text.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Checks an import file by name and size, asks before a library of more than one record is
// overwritten, and stages the converted records. A writer runs Begin, then Put for each record,
// then Commit. An engaged rewrite_ marks an import in progress, so Put and Commit refuse without
// it. Abort drops the rewrite, the exclusive hold and the busy display, and the destructor calls
// it too.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool FileNameEndsInNoCase(const fs::path& path, std::string_view ending) {
  const std::string name = path.filename().string();
  // Without the size test first, a name shorter than the ending would wrap the unsigned
  // subtraction and make substr throw.
  return name.size() >= ending.size() &&
         EqualsNoCase(std::string_view(name).substr(name.size() - ending.size()), ending);
}

bool HasExtensionNoCase(const fs::path& path, std::initializer_list<std::string_view> extensions) {
  for (std::string_view ext : extensions)
    if (FileNameEndsInNoCase(path, ext)) return true;
  return false;
}

bool ImportFileExists(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  // A failed file_size returns the largest uintmax_t, which would pass the size test alone, so ec
  // is checked as well.
  return !ec && size >= 2;
}

bool ConfirmImportOverwrite(const Library& library, Prompts& prompts) {
  if (library.record_count() <= 1) return true;
  return prompts.message(kImportOverwriteText, Icon::None, Buttons::YesNoDefaultNo, kConfirmTitle) == Answer::Yes;
}

ImportWriter::ImportWriter(Library& library, Progress& progress, FileOps& ops)
    : library_(library), progress_(progress), ops_(ops) {}

ImportWriter::~ImportWriter() { Abort(); }

Status ImportWriter::Begin(const std::string& caption, int32_t expected, std::string record_caption) {
  // Ends an import still in progress, so its exclusive hold is gone before a new one is taken.
  Abort();
  // The import replaces the file: no other station may have it open meanwhile.
  alone_.emplace(library_);
  if (alone_->busy()) {
    alone_.reset();
    return Status::Error(kImportNeedsLibraryAlone);
  }
  // Records go out in spans of up to 128 KB, not one write each.
  rewrite_.emplace(library_, ops_, LibraryRewrite::kMaxGatherBytes);
  if (Status s = rewrite_->Begin(); !s) {
    Abort();
    return s;
  }
  expected_ = expected;
  count_ = 0;
  record_caption_ = std::move(record_caption);
  progress_.begin(caption);
  busy_shown_ = true;
  return Status::Ok();
}

Status ImportWriter::Put(const ItemRecord& record) {
  if (!rewrite_) return Status::Error("The import has not started.");
  if (progress_.cancel_requested()) {
    Abort();
    return Status::Error(kImportCancelledText);
  }
  // count_ moves only after the rewrite accepts the record: with count_ at 4 the next goes to slot
  // 5, and count_ then becomes 5.
  const int32_t slot = count_ + 1;
  progress_.caption(record_caption_ + NumberText(static_cast<int64_t>(slot)));
  if (expected_ > 0) progress_.step(slot, expected_);
  if (Status s = rewrite_->Put(slot, record); !s) {
    Abort();
    return s;
  }
  count_ = slot;
  return Status::Ok();
}

Status ImportWriter::Commit() {
  if (!rewrite_) return Status::Error("The import has not started.");
  if (count_ < 1) {
    Abort();
    return Status::Error(kImportNothingText);
  }
  if (progress_.cancel_requested()) {
    Abort();
    return Status::Error(kImportCancelledText);
  }
  Status s = rewrite_->Commit(count_);
  if (s) library_.CurrentRecord = 1;
  // Runs after a failed commit too, so another try needs a new Begin. The rewrite goes before the
  // exclusive hold.
  rewrite_.reset();
  alone_.reset();
  if (busy_shown_) {
    busy_shown_ = false;
    progress_.end();
  }
  return s;
}

void ImportWriter::Abort() {
  rewrite_.reset();  // an uncommitted rewrite removes its file
  alone_.reset();
  if (busy_shown_) {
    busy_shown_ = false;
    progress_.end();
  }
}

}  // namespace vantrel
