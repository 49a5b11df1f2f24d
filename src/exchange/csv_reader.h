// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A comma-delimited file read one record at a time, a piece of fixed size at a
// time: a file of any size is read in the same few hundred kilobytes. The
// encoding is told by the file's first bytes (a byte-order mark, or UTF-16 by
// its NUL bytes) unless the caller names it; UTF-16 is decoded to UTF-8 on
// reading, so records and fields are found in the same bytes for every
// encoding (commas, quotes and line ends are ASCII in all of them).
//
// Quoted fields may hold commas, doubled quotes and line breaks (CR LF, LF or
// a lone CR, each given back as CR LF); lines that hold only blanks hold no
// record.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ansi_text.h"
#include "common/status.h"

namespace vantrel {

inline constexpr const char* kCsvNotTrueText = "File is NOT a true ASCII comma delimited file.";

enum class CsvEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

inline bool IsUtf16(CsvEncoding e) { return e == CsvEncoding::Utf16Le || e == CsvEncoding::Utf16Be; }
// Fields of a Unicode file come out as UTF-8.
inline bool IsUnicode(CsvEncoding e) { return e != CsvEncoding::Windows1252; }
// Windows-1252 and UTF-8 split into the same records; each UTF-16 order its own.
inline bool SameLayout(CsvEncoding a, CsvEncoding b) { return IsUtf16(a) == IsUtf16(b) && (!IsUtf16(a) || a == b); }

inline constexpr size_t kCsvChunkSize = 64 * 1024;
// A record (one line, or several when a quoted field holds line breaks) longer
// than this is not text a catalogue program wrote.
inline constexpr size_t kCsvRecordLimit = 64 * 1024;
// The bytes at the start that tell UTF-16 without a byte-order mark.
inline constexpr size_t kCsvSniffSize = 4096;

struct CsvEncodingGuess {
  // Windows-1252 stands for any 8-bit text: only the whole file tells UTF-8
  // without its mark from Windows-1252 (CsvReader::looks_utf8).
  CsvEncoding encoding = CsvEncoding::Windows1252;
  size_t mark = 0;  // bytes of the byte-order mark
};
// From the first bytes of a file.
CsvEncodingGuess GuessCsvEncoding(std::string_view head);

// Which file a source reads and how it stands now: two reads of one path saw
// the same file only if this stayed the same between them.
struct CsvFileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const CsvFileStamp&) const = default;
};

// Where the bytes come from, a piece at a time.
class CsvSource {
 public:
  virtual ~CsvSource() = default;
  // Up to `max` bytes into `buf`; 0 at the end of the file.
  virtual Result<size_t> Read(char* buf, size_t max) = 0;
  // Unset for a source that is not an open file (or one that cannot be told).
  virtual std::optional<CsvFileStamp> Stamp() const { return std::nullopt; }
};

class CsvFileSource final : public CsvSource {
 public:
  explicit CsvFileSource(std::filesystem::path path);
  ~CsvFileSource() override;
  CsvFileSource(const CsvFileSource&) = delete;
  CsvFileSource& operator=(const CsvFileSource&) = delete;
  Status Open();
  Result<size_t> Read(char* buf, size_t max) override;
  std::optional<CsvFileStamp> Stamp() const override;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

class CsvMemorySource final : public CsvSource {
 public:
  explicit CsvMemorySource(std::string_view bytes) : bytes_(bytes) {}
  Result<size_t> Read(char* buf, size_t max) override;

 private:
  std::string_view bytes_;
};

class CsvReader {
 public:
  // `chunk` bytes are taken from the source at a time (at least 1).
  explicit CsvReader(CsvSource& source, std::optional<CsvEncoding> encoding = std::nullopt,
                     size_t chunk = kCsvChunkSize);

  // A quoted field is taken exactly as written, as RFC 4180 reads it: blanks
  // at either end stay part of it and a line break stays the break it is
  // (not CR LF). Set before the first Next.
  void set_exact_quoted(bool exact) { exact_quoted_ = exact; }

  // The next record; outcome false at the end of the file. A failure (not
  // comma-delimited text, a quote never closed, a read error) ends the reading.
  Result<bool> Next();

  // Known once Next has been called.
  CsvEncoding encoding() const { return encoding_; }
  // The file starts with a byte-order mark.
  bool encoding_fixed() const { return mark_ > 0; }
  // Everything read so far is valid UTF-8 and some of it lies above 127
  // (8-bit encodings only).
  bool looks_utf8() const { return utf8_.valid() && utf8_.high() && utf8_.complete(); }

  // The record read last: the line it starts on (1-based) and its fields (quotes
  // and doubled quotes resolved, a line break inside quotes as CR LF).
  int64_t line() const { return record_line_; }
  size_t field_count() const { return ends_.size(); }
  // Field k (0-based); empty past the record's last field.
  std::string_view field(size_t k) const;

 private:
  Status Start();
  Result<size_t> ReadRaw();  // one piece from the source appended to raw_
  // Decoded text at pos_ (false at the end of the file, or on a failure, then in status_).
  bool More() { return pos_ < buf_.size() || Refill(); }
  bool Refill();
  Status Decode(std::string_view piece);
  size_t SkipLineEnd();  // past the CR, LF or CR LF at pos_; the bytes it took
  Result<bool> ReadRecord(size_t lead_blanks);
  bool TooLong() const { return record_bytes_ > kCsvRecordLimit; }

  CsvSource& source_;
  std::optional<CsvEncoding> asked_;
  size_t chunk_;
  bool started_ = false, eof_ = false, exact_quoted_ = false;
  CsvEncoding encoding_ = CsvEncoding::Windows1252;
  size_t mark_ = 0;
  std::string raw_;  // read, not yet decoded, from raw_pos_ on
  size_t raw_pos_ = 0;
  std::string buf_;  // decoded, from pos_ on
  size_t pos_ = 0;
  Status status_;   // the first failure ends the reading
  Utf8Check utf8_;  // the bytes of an 8-bit file, checked across its pieces
  // UTF-16 carried from one piece to the next: an odd byte, a high surrogate.
  std::string carry_;
  int64_t line_ = 1, record_line_ = 0;
  size_t record_bytes_ = 0;
  std::string text_;            // the record's fields one after another
  std::vector<uint32_t> ends_;  // where each field ends in text_
};

}  // namespace vantrel
