// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/program_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "exchange/import_common.h"
#include "storage/plain_file.h"

namespace vantrel {

namespace {

// Imports a file of fixed-length records into the library, replacing its records.
// ImportProgramFileCommand runs the dialog, the checks and the overwrite question, then calls
// ImportProgramFile. That function pulls records from ProgramFileReader, converts each over a copy
// of a base record and hands it to an ImportWriter, whose Commit comes only after the reader has
// reported a clean end. ProgramFileLayout supplies what differs between the two kinds, apart from
// the field positions, which are in ConvertMusic and ConvertVideo.
constexpr const char* kCrLf = "\r\n";
// Records per read: few system calls without holding much of the file.
constexpr size_t kRecordsPerRead = 128;

constexpr ProgramFileLayout kMusic{
    "SONGBASE.DAT or MYMUSIC.DAT",
    "import SONGBASE.DAT or MYMUSIC.DAT",
    "DAT files|*.DAT;*.dat",
    {"SONGBASE.DAT", "MYMUSIC.DAT"},
    450,
    "IMPORT Complete.  If you want your media types to match the ones in ZOR's list, go to the SEARCH & "
    "REPLACE feature located under the TOOLS menu.",
};

constexpr ProgramFileLayout kVideo{
    "VCRBASE.DAT or MYVIDEOS.DAT",
    "import MYVIDEOS.DAT or VCRBASE.DAT",
    "DAT files|*.DAT;*.dat",
    {"MYVIDEOS.DAT", "VCRBASE.DAT"},
    340,
    "IMPORT Complete",
};

// Positions are 1-based, as ProgramFileText takes them; the last field ends at byte 407 of 450.
// Source fields without an item field of their own go into Notes under a label.
void ConvertMusic(std::string_view r, ItemRecord& item) {
  item.Title.set(ProgramFileText(r, 1, 50));
  // Stored surname first: "Smith, John".
  item.Artist.set(ProgramFileText(r, 101, 50) + ", " + ProgramFileText(r, 51, 50));
  item.Dated.set(ProgramFileText(r, 241, 10));
  item.Media_Type.set(ProgramFileText(r, 251, 20));
  item.Catalog_Number.set(ProgramFileText(r, 273, 15));
  std::string notes = "Album Title: " + ProgramFileText(r, 161, 50);
  notes += kCrLf;
  notes += kCrLf;
  notes += "Comments: " + ProgramFileText(r, 303, 31);
  notes += kCrLf;
  notes += kCrLf;
  notes += "Key Phrases: " + ProgramFileText(r, 377, 31);
  item.Notes.set(notes);
}

// Sets no Media_Type, which ProgramImportBase has already filled in. The last field, 74 bytes from
// 267, ends exactly at byte 340, the record size.
void ConvertVideo(std::string_view r, ItemRecord& item) {
  item.Title.set(ProgramFileText(r, 1, 50));
  item.Dated.set(ProgramFileText(r, 101, 10));
  item.Artist.set(ProgramFileText(r, 115, 50));
  item.Catalog_Number.set(ProgramFileText(r, 175, 10));
  // The old program's counter field starts on the catalog number's last byte.
  std::string notes = "Counter: " + ProgramFileText(r, 184, 5);
  notes += kCrLf;
  notes += "Length: " + ProgramFileText(r, 189, 3);
  notes += kCrLf;
  notes += kCrLf;
  notes += "Notes: " + ProgramFileText(r, 193, 74);
  notes += kCrLf;
  notes += kCrLf;
  notes += "Key Phrases: " + ProgramFileText(r, 267, 74);
  item.Notes.set(notes);
}

}  // namespace

const ProgramFileLayout& LayoutOf(ProgramFile kind) { return kind == ProgramFile::Music ? kMusic : kVideo; }

std::string ProgramFileText(std::string_view record, size_t first, size_t width) {
  std::string out;
  // A field starting outside the record gives an empty text, and this test also keeps first - 1
  // from wrapping around at 0. A field running past the end is cut by substr.
  if (first < 1 || first > record.size()) return out;
  out.assign(record.substr(first - 1, width));
  // Every field of these files is a single line: a control byte (the NUL
  // padding some versions wrote, a stray CR or TAB) would only garble the
  // record screen and the exports.
  for (char& c : out) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20,
    // turning accented letters into blanks.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  // Trimming comes after the loop so that NUL padding, by now blanks, is removed too.
  out.resize(TrimRight(out).size());
  return out;
}

void ConvertProgramRecord(ProgramFile kind, std::string_view record, ItemRecord& item) {
  if (kind == ProgramFile::Music) ConvertMusic(record, item);
  else ConvertVideo(record, item);
}

ItemRecord ProgramImportBase(ProgramFile kind, const ItemRecord& blank) {
  ItemRecord base = blank;
  base.On_Loan_To.clear();
  if (kind == ProgramFile::Video) base.Media_Type.set(kVideoMediaType);
  return base;
}

// The buffer holds 128 whole records, 57600 bytes for music. record_size must not be 0, since
// expected_records divides by it.
ProgramFileReader::ProgramFileReader(const std::filesystem::path& path, size_t record_size)
    : path_(path), size_(record_size), buffer_(record_size * kRecordsPerRead) {}

ProgramFileReader::~ProgramFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Call it once, before Next. If fstat fails, the descriptor stays in fd_ and the destructor closes
// it.
Status ProgramFileReader::Open() {
  std::string why;
  fd_ = OpenPlainFile(path_.string(), O_RDONLY, why);
  struct stat st {};
  if (fd_ < 0) return Status::Error("Cannot read " + path_.string() + ": " + why);
  if (::fstat(fd_, &st) != 0) return Status::Error("Cannot read " + path_.string() + ": " + std::strerror(errno));
  length_ = st.st_size;
  return Status::Ok();
}

int32_t ProgramFileReader::expected_records() const {
  // Rounds up so that a partial last record counts: 1000 bytes at 450 give (1000 + 449) / 450 = 3.
  const int64_t n = (length_ + static_cast<int64_t>(size_) - 1) / static_cast<int64_t>(size_);
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// Moves the unread bytes to the front, then reads until the buffer is full or the file ends. This
// overwrites the bytes behind views that Next returned earlier.
Status ProgramFileReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // One read may return fewer bytes than asked, so only a result of 0 counts as the end of the
  // file; a call interrupted by a signal is repeated.
  while (end_ < buffer_.size() && !eof_) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Error("Cannot read " + path_.string() + ": " + std::strerror(errno));
    }
    if (n == 0) eof_ = true;
    end_ += static_cast<size_t>(n);
  }
  return Status::Ok();
}

// Returns false both at the end and on an error, so callers must look at the status first. The
// view points into the reader's own storage and is good only until the next call. A 1000-byte file
// of 450-byte records gives two whole records, then one of 100 bytes with short_bytes_ 350.
Result<bool> ProgramFileReader::Next(std::string_view& record) {
  if (fd_ < 0) return {false, Status::Error("Cannot read " + path_.string() + ": the file is not open")};
  if (end_ - begin_ < size_ && !eof_) {
    if (Status s = Fill(); !s) return {false, s};
  }
  const size_t available = end_ - begin_;
  if (available == 0) return {false, Status::Ok()};
  if (available >= size_) {
    record = std::string_view(buffer_.data() + begin_, size_);
    begin_ += size_;
    position_ += static_cast<int64_t>(size_);
    short_bytes_ = 0;
    return {true, Status::Ok()};
  }
  // The last record, cut short: what the file lacks reads as blanks.
  last_.assign(buffer_.data() + begin_, available);
  last_.resize(size_, ' ');
  record = last_;
  // Nothing is left in the buffer now, so the next call finds 0 bytes available and reports the
  // end.
  begin_ = end_;
  position_ += static_cast<int64_t>(available);
  short_bytes_ = size_ - available;
  return {true, Status::Ok()};
}

// The name is tested before the file itself, so a wrong name is reported even when no such file
// exists.
std::string CheckProgramFile(ProgramFile kind, const std::filesystem::path& source) {
  const ProgramFileLayout& layout = LayoutOf(kind);
  // A renamed copy (OLDMYMUSIC.DAT) is taken: only the name's end must be the old program's.
  if (!FileNameEndsInNoCase(source, layout.names[0]) && !FileNameEndsInNoCase(source, layout.names[1]))
    return kProgramFileNotAChoiceText;
  if (!ImportFileExists(source)) return kImportFileMissingText;
  return {};
}

Result<ProgramImportCount> ImportProgramFile(ProgramFile kind, const std::filesystem::path& source, Library& library,
                                             Progress& progress, FileOps& ops) {
  const ProgramFileLayout& layout = LayoutOf(kind);
  Result<ProgramImportCount> out;
  ProgramFileReader reader(source, layout.record_size);
  // Opening the source before the writer begins means an unreadable file ends the import before
  // anything is staged.
  if (out.status = reader.Open(); !out.status) return out;
  out.outcome.file_length = reader.length();

  ImportWriter writer(library, progress, ops);
  if (out.status = writer.Begin(kImportingCaption, reader.expected_records()); !out.status) return out;
  const ItemRecord base = ProgramImportBase(kind, library.blank_record());
  // One item serves all records: each conversion of a kind sets the same fields without condition,
  // so no value of the previous record remains.
  ItemRecord item = base;
  std::string_view record;
  for (;;) {
    Result<bool> next = reader.Next(record);
    if (!next.status) {
      out.status = next.status;
      return out;  // the writer drops what it staged
    }
    if (!next.outcome) break;
    ConvertProgramRecord(kind, record, item);
    if (out.status = writer.Put(item); !out.status) return out;
    // Only the last record can be short, so the value left after the loop is that record's.
    out.outcome.short_bytes = reader.short_bytes();
  }
  if (out.status = writer.Commit(); !out.status) return out;
  out.outcome.imported = writer.count();
  return out;
}

// Takes the imported count as the number of the last record, so it fits only the count of a
// finished import. For 1000 bytes of music it names record 3, lacking 350 bytes.
std::string ProgramFileCutShortText(ProgramFile kind, const ProgramImportCount& count) {
  if (count.short_bytes == 0) return {};
  return "The file is " + std::to_string(count.file_length) + " bytes long, which is not a whole number of " +
         std::to_string(LayoutOf(kind).record_size) + "-byte records: the last record (#" +
         NumberText(static_cast<int64_t>(count.imported)) + ") lacked " + std::to_string(count.short_bytes) +
         (count.short_bytes == 1 ? " byte, which was" : " bytes, which were") + " read as blanks.";
}

std::string ProgramImportReport(ProgramFile kind, const ProgramImportCount& count) {
  std::string text = LayoutOf(kind).completion;
  if (std::string cut = ProgramFileCutShortText(kind, count); !cut.empty()) text += "\n\n" + cut;
  return text;
}

// Each step can end the command before the library is touched: an empty path is a cancel, a failed
// check a refusal, a "no" to the overwrite question a decline.
ProgramImportResult ImportProgramFileCommand(ProgramFile kind, Library& library, Prompts& prompts, Progress& progress,
                                             const std::function<void()>& imported, FileOps& ops) {
  const ProgramFileLayout& layout = LayoutOf(kind);
  FileDialogRequest request;
  request.title = layout.dialog_title;
  request.filter = layout.dialog_filter;
  request.must_exist = true;
  const std::string path = prompts.file_dialog(request);
  if (path.empty()) return ProgramImportResult::Cancelled;
  if (std::string refused = CheckProgramFile(kind, path); !refused.empty()) {
    prompts.inform(refused, Icon::Stop);
    return ProgramImportResult::Refused;
  }
  if (!ConfirmImportOverwrite(library, prompts)) return ProgramImportResult::Declined;
  Result<ProgramImportCount> r = ImportProgramFile(kind, path, library, progress, ops);
  if (!r.status) {
    // When told() is true the message is not shown here, so the user doesn't get it twice.
    if (!r.status.told()) prompts.inform(r.status.message(), Icon::Stop);
    return ProgramImportResult::Failed;
  }
  // An empty std::function throws when called, and the header's default argument is an empty one.
  if (imported) imported();
  prompts.inform(ProgramImportReport(kind, r.outcome), Icon::Information);
  return ProgramImportResult::Imported;
}

}  // namespace vantrel
