#include "exchange/csv_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/ansi_text.h"

namespace vantrel {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Status NotTrue() { return Status::Error(kCsvNotTrueText); }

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

size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t v;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, v = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, v = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, v = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = (v << 6) | (c & 0x3F);
  }
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return 0;
  cp = v;
  return len;
}

CsvFileSource::CsvFileSource(std::filesystem::path path) : path_(std::move(path)) {}

CsvFileSource::~CsvFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

Status CsvFileSource::Open() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Status::Error("Cannot read " + path_.string() + ": " + std::strerror(errno));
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

Result<size_t> CsvMemorySource::Read(char* buf, size_t max) {
  const size_t n = std::min(max, bytes_.size());
  std::memcpy(buf, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return {n, Status::Ok()};
}

void CsvReader::Utf8Check::Feed(std::string_view bytes) {
  for (const char ch : bytes) {
    if (!valid) return;
    const auto c = static_cast<unsigned char>(ch);
    if (need == 0) {
      if (c < 0x80) continue;
      high = true;
      if (c >= 0xC2 && c <= 0xDF) {
        need = 1, len = 2, cp = c & 0x1F;
      } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2, len = 3, cp = c & 0x0F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3, len = 4, cp = c & 0x07;
      } else {
        valid = false;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) {
      valid = false;
      return;
    }
    cp = (cp << 6) | (c & 0x3F);
    if (--need == 0 && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
      valid = false;
  }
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
    if (utf8_.valid) utf8_.Feed(piece);
    buf_.append(piece);
    return Status::Ok();
  }
  const bool big_endian = encoding_ == CsvEncoding::Utf16Be;
  auto put = [&](unsigned a, unsigned b) -> bool {
    const auto u = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
    if (high_ != 0) {
      const char16_t h = high_;
      high_ = 0;
      if (u >= 0xDC00 && u <= 0xDFFF) {
        AppendUtf8(buf_, 0x10000 + ((static_cast<char32_t>(h) - 0xD800) << 10) + (u - 0xDC00));
        return true;
      }
      AppendUtf8(buf_, 0xFFFD);  // a lone surrogate, which no code page holds
    }
    if (u == 0) return false;
    if (u >= 0xD800 && u <= 0xDBFF)
      high_ = u;
    else
      AppendUtf8(buf_, u >= 0xDC00 && u <= 0xDFFF ? char32_t{0xFFFD} : char32_t{u});
    return true;
  };
  size_t i = 0;
  if (odd_ >= 0 && !piece.empty()) {
    if (!put(static_cast<unsigned>(odd_), static_cast<unsigned char>(piece[0]))) return NotTrue();
    odd_ = -1;
    i = 1;
  }
  for (; i + 1 < piece.size(); i += 2)
    if (!put(static_cast<unsigned char>(piece[i]), static_cast<unsigned char>(piece[i + 1]))) return NotTrue();
  if (i < piece.size()) odd_ = static_cast<unsigned char>(piece[i]);
  return Status::Ok();
}

bool CsvReader::More() {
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
      if (high_ == 0) return false;
      high_ = 0;
      AppendUtf8(buf_, 0xFFFD);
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
  // Characters of the buffer from pos_ up to the first of `stops`, taken whole.
  auto take_run = [this](auto stop) {
    size_t e = pos_;
    while (e < buf_.size() && !stop(buf_[e])) ++e;
    text_.append(buf_, pos_, e - pos_);
    record_bytes_ += e - pos_;
    pos_ = e;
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
          text_ += "\r\n";
          record_bytes_ += SkipLineEnd();
          continue;
        }
        take_run([](char ch) { return ch == '"' || IsLineEnd(ch); });
      }
      // After the closing quote: blanks are ignored; anything else up to the
      // separator is kept as it stands.
      while (More() && !field_end(buf_[pos_]) && !TooLong()) take_run(field_end);
      // The quotes' content loses its blanks at both ends.
      const std::string_view inner = Trim(std::string_view(text_).substr(field_start));
      const size_t lead = static_cast<size_t>(inner.data() - (text_.data() + field_start));
      const size_t len = inner.size();
      if (lead > 0) std::memmove(text_.data() + field_start, text_.data() + field_start + lead, len);
      text_.resize(field_start + len);
    } else {
      // Unquoted: taken as it stands, blanks and any quote included.
      text_.append(lead_blanks, ' ');
      while (More() && !field_end(buf_[pos_]) && !TooLong()) take_run(field_end);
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
