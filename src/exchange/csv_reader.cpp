// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/ansi_text.h"
#include "storage/plain_file.h"

namespace vantrel {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where the first CR, LF or `stop` lies in the n bytes at p (n when none does):
// sixteen bytes a step, so that a field is looked at once, not once per kind
// of byte that ends it.
size_t FindEnd(const char* p, size_t n, char stop) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), st = _mm_set1_epi8(stop);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, st));
    if (const int mask = _mm_movemask_epi8(hit); mask != 0)
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == stop || IsLineEnd(p[i])) return i;
  return n;
}

Status NotTrue() { return Status::Error(kCsvNotTrueText); }

Utf16Order OrderOf(CsvEncoding e) {
  return e == CsvEncoding::Utf16Be ? Utf16Order::BigEndian : Utf16Order::LittleEndian;
}

}  // namespace

CsvEncodingGuess GuessCsvEncoding(std::string_view head) {
  auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return {CsvEncoding::Utf8, 3};
  if (starts("\xFF\xFE")) return {CsvEncoding::Utf16Le, 2};
  if (starts("\xFE\xFF")) return {CsvEncoding::Utf16Be, 2};
  // UTF-16 nobody marked: its ASCII characters (the commas, quotes and line
  // ends at least) leave a NUL in every other byte, on the high side of each
  // unit. A NUL on the low side takes a character U+xx00, which is rare.
  size_t nul_high_le = 0, nul_high_be = 0;
  const size_t pairs = head.size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const bool first = head[2 * i] == '\0', second = head[2 * i + 1] == '\0';
    if (second && !first) ++nul_high_le;
    if (first && !second) ++nul_high_be;
  }
  // A text in a script beyond Latin has fewer of them, but a comma a field.
  if (nul_high_le * 16 >= pairs && nul_high_le > 2 * nul_high_be) return {CsvEncoding::Utf16Le, 0};
  if (nul_high_be * 16 >= pairs && nul_high_be > 2 * nul_high_le) return {CsvEncoding::Utf16Be, 0};
  return {};
}

CsvFileSource::CsvFileSource(std::filesystem::path path) : path_(std::move(path)) {}

CsvFileSource::~CsvFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

Status CsvFileSource::Open() {
  if (fd_ >= 0) ::close(fd_);
  std::string why;
  fd_ = OpenPlainFile(path_.string(), O_RDONLY, why);
  if (fd_ < 0) return Status::Error("Cannot read " + path_.string() + ": " + why);
  return Status::Ok();
}

Result<size_t> CsvFileSource::Read(char* buf, size_t max) {
  Result<size_t> r;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, max);
    if (n >= 0) {
      r.outcome = static_cast<size_t>(n);
      return r;
    }
    if (errno != EINTR) break;
  }
  r.status = Status::Error("Cannot read " + path_.string() + ": " + std::strerror(errno));
  return r;
}

std::optional<CsvFileStamp> CsvFileSource::Stamp() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return CsvFileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size),
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Result<size_t> CsvMemorySource::Read(char* buf, size_t max) {
  const size_t n = std::min(max, bytes_.size());
  std::memcpy(buf, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return {n, Status::Ok()};
}

CsvReader::CsvReader(CsvSource& source, std::optional<CsvEncoding> encoding, size_t chunk)
    : source_(source), asked_(encoding), chunk_(std::max<size_t>(chunk, 1)) {}

Result<size_t> CsvReader::ReadRaw() {
  const size_t had = raw_.size();
  raw_.resize(had + chunk_);
  Result<size_t> r = source_.Read(raw_.data() + had, chunk_);
  raw_.resize(had + (r.status ? std::min(r.outcome, chunk_) : 0));
  if (r.status && r.outcome == 0) eof_ = true;
  return r;
}

Status CsvReader::Start() {
  // Enough of the start to tell the encoding; it is decoded later piece by piece
  // like the rest.
  while (!eof_ && raw_.size() < kCsvSniffSize)
    if (Result<size_t> r = ReadRaw(); !r.status) return r.status;
  const CsvEncodingGuess guess = GuessCsvEncoding(raw_);
  mark_ = guess.mark;
  encoding_ = asked_.value_or(guess.encoding);
  // The mark is no text of the encoding it names; read in another, it is.
  if (mark_ > 0 && encoding_ == guess.encoding) raw_pos_ = mark_;
  return Status::Ok();
}

Status CsvReader::Decode(std::string_view piece) {
  if (!IsUtf16(encoding_)) {
    // NUL bytes: a binary file, or UTF-16 read as 8-bit text.
    if (piece.find('\0') != std::string_view::npos) return NotTrue();
    if (utf8_.valid()) utf8_.Feed(piece);
    buf_.append(piece);
    return Status::Ok();
  }
  std::string_view units = piece;
  if (!carry_.empty()) {
    carry_.append(piece);
    units = carry_;
  }
  // A NUL character: a binary file, or 8-bit text read as UTF-16. What comes
  // before it is still read.
  size_t end = units.size();
  for (size_t i = 0; i + 1 < units.size(); i += 2)
    if (units[i] == '\0' && units[i + 1] == '\0') {
      end = i;
      break;
    }
  const bool nul = end < units.size();
  const size_t left = AppendUtf16AsUtf8(buf_, units.substr(0, end), OrderOf(encoding_), nul);
  if (nul) return NotTrue();
  carry_ = std::string(units.substr(end - left));
  return Status::Ok();
}

bool CsvReader::Refill() {
  while (pos_ >= buf_.size()) {
    if (!status_) return false;
    buf_.clear();
    pos_ = 0;
    if (raw_pos_ < raw_.size()) {
      const size_t n = std::min(chunk_, raw_.size() - raw_pos_);
      Status s = Decode(std::string_view(raw_).substr(raw_pos_, n));
      raw_pos_ += n;
      if (raw_pos_ == raw_.size()) {
        raw_.clear();
        raw_pos_ = 0;
      }
      if (!s) status_ = std::move(s);
    } else if (!eof_) {
      if (Result<size_t> r = ReadRaw(); !r.status) status_ = std::move(r.status);
    } else {
      // A high surrogate at the very end stands alone; an odd last byte is no character.
      if (carry_.empty()) return false;
      (void)AppendUtf16AsUtf8(buf_, carry_, OrderOf(encoding_), true);
      carry_.clear();
    }
  }
  return true;
}

size_t CsvReader::SkipLineEnd() {
  const char c = buf_[pos_++];
  ++line_;
  if (c == '\r' && More() && buf_[pos_] == '\n') {
    ++pos_;
    return 2;
  }
  return 1;
}

std::string_view CsvReader::field(size_t k) const {
  if (k >= ends_.size()) return {};
  const size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(text_).substr(begin, ends_[k] - begin);
}

Result<bool> CsvReader::Next() {
  Result<bool> r;
  if (!started_) {
    started_ = true;
    if (Status s = Start(); !s) status_ = std::move(s);
  }
  text_.clear();
  ends_.clear();
  for (;;) {
    // A line that is empty once its blanks are left out holds no record.
    size_t blanks = 0;
    while (More() && buf_[pos_] == ' ') ++pos_, ++blanks;
    if (!status_) {
      r.status = status_;
      return r;
    }
    if (!More()) return r;  // the end of the file
    if (IsLineEnd(buf_[pos_])) {
      SkipLineEnd();
      continue;
    }
    r = ReadRecord(blanks);
    if (!r.status) status_ = r.status;
    return r;
  }
}

Result<bool> CsvReader::ReadRecord(size_t lead_blanks) {
  Result<bool> r;
  auto fail = [&r](Status s) {
    r.status = std::move(s);
    return r;
  };
  record_line_ = line_;
  record_bytes_ = lead_blanks;
  // Characters of the buffer from pos_ up to the first CR, LF or `stop`, taken whole.
  auto take_run = [this](char stop) {
    const size_t n = FindEnd(buf_.data() + pos_, buf_.size() - pos_, stop);
    text_.append(buf_, pos_, n);
    record_bytes_ += n;
    pos_ += n;
  };
  auto field_end = [](char c) { return c == ',' || IsLineEnd(c); };
  for (;;) {  // one field after another
    const size_t field_start = text_.size();
    if (lead_blanks == 0 && More() && buf_[pos_] == '"') {
      ++pos_, ++record_bytes_;
      for (;;) {
        if (TooLong()) return fail(NotTrue());
        if (!More()) {
          if (!status_) return fail(status_);
          return fail(Status::Error("Line " + std::to_string(record_line_) +
                                    " opens a quoted field that is never closed.  Import aborted."));
        }
        const char c = buf_[pos_];
        if (c == '"') {
          ++pos_, ++record_bytes_;
          if (More() && buf_[pos_] == '"') {
            text_ += '"';
            ++pos_, ++record_bytes_;
            continue;
          }
          break;
        }
        if (IsLineEnd(c)) {
          const size_t took = SkipLineEnd();
          record_bytes_ += took;
          if (exact_quoted_ && took == 1) text_ += c;
          else text_ += "\r\n";
          continue;
        }
        take_run('"');
      }
      // After the closing quote: blanks are ignored; anything else up to the
      // separator is kept as it stands.
      while (More() && !field_end(buf_[pos_]) && !TooLong()) take_run(',');
      // The quotes' content loses its blanks at both ends (most have none).
      if (!exact_quoted_ && text_.size() > field_start && (text_[field_start] == ' ' || text_.back() == ' ')) {
        const std::string_view inner = Trim(std::string_view(text_).substr(field_start));
        const size_t lead = static_cast<size_t>(inner.data() - (text_.data() + field_start));
        const size_t len = inner.size();
        if (lead > 0) std::memmove(text_.data() + field_start, text_.data() + field_start + lead, len);
        text_.resize(field_start + len);
      }
    } else {
      // Unquoted: taken as it stands, blanks and any quote included.
      text_.append(lead_blanks, ' ');
      while (More() && !field_end(buf_[pos_]) && !TooLong()) take_run(',');
    }
    lead_blanks = 0;
    if (!status_) return fail(status_);
    if (TooLong()) return fail(NotTrue());
    ends_.push_back(static_cast<uint32_t>(text_.size()));
    if (More() && buf_[pos_] == ',') {
      ++pos_, ++record_bytes_;  // a comma at the end of the line is one more, empty, field
      continue;
    }
    if (!status_) return fail(status_);
    if (More()) SkipLineEnd();
    break;
  }
  r.outcome = true;
  return r;
}

}  // namespace vantrel
