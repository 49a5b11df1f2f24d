#include "exchange/csv_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/ansi_text.h"
#include "common/number_text.h"
#include "exchange/import_common.h"
#include "storage/item_fields.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Unicode characters of the 0x80..0x9F block of Windows-1252 (0: undefined
// there, carried as the C1 control of the same value, as AnsiToUtf8 does).
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a character, or -1 when the code page has none.
int AnsiByte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  if (cp < 0xA0) return kHighBlock[cp - 0x80] == 0 ? static_cast<int>(cp) : -1;
  for (int i = 0; i < 32; ++i)
    if (kHighBlock[i] == cp) return 0x80 + i;
  return -1;
}

// Length of the well-formed UTF-8 sequence at s[i] (its character in `cp`), 0
// when malformed (overlong forms, surrogates and values past U+10FFFF included).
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

// Valid UTF-8 holding at least one byte above 127.
bool LooksUtf8(std::string_view s) {
  bool high = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const size_t n = Utf8Sequence(s, i, cp);
    if (n == 0) return false;
    high = true;
    i += n;
  }
  return high;
}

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

// UTF-16 after its byte-order mark, as UTF-8; a lone surrogate becomes U+FFFD
// (which no code page holds, so it is counted as a "?" later). False when the
// text holds a NUL character.
bool Utf16ToUtf8(std::string_view s, bool big_endian, std::string& out) {
  out.clear();
  out.reserve(s.size());
  auto unit = [&](size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return big_endian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
  };
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t c = unit(i);
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < s.size()) {
      const char16_t d = unit(i + 2);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return true;
}

Status NotTrue() { return Status::Error(kCsvNotTrueText); }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void AppendAnsiText(std::string& out, std::string_view bytes, CsvEncoding encoding, int32_t* unmappable) {
  if (encoding == CsvEncoding::Windows1252) {
    out.append(bytes);
    return;
  }
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of plain ASCII go across whole.
    size_t j = i;
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
    out.append(bytes.data() + i, j - i);
    i = j;
    if (i == bytes.size()) break;
    char32_t cp = 0;
    const size_t n = Utf8Sequence(bytes, i, cp);
    const int b = n ? AnsiByte(cp) : -1;
    if (b < 0) {
      out += '?';
      if (unmappable) ++*unmappable;
    } else {
      out += static_cast<char>(b);
    }
    i += n ? n : 1;
  }
}

std::string AnsiText(std::string_view bytes, CsvEncoding encoding, int32_t* unmappable) {
  std::string out;
  AppendAnsiText(out, bytes, encoding, unmappable);
  return out;
}

Status CsvFile::Read(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Error("Cannot read " + path.string() + ": " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Status::Error("Cannot read " + path.string() + ": " + std::strerror(err));
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return Parse(bytes);
}

Status CsvFile::Parse(std::string_view bytes) {
  *this = CsvFile();
  std::string decoded;
  std::string_view s = bytes;
  auto starts = [&](std::string_view mark) { return s.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) {
    s.remove_prefix(3);
    detected_ = CsvEncoding::Utf8;
    fixed_ = true;
  } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    if (!Utf16ToUtf8(s.substr(2), s[0] == '\xFE', decoded)) return NotTrue();
    s = decoded;
    detected_ = CsvEncoding::Utf8;
    fixed_ = utf16_ = true;
  } else {
    // NUL bytes without a UTF-16 mark: a binary file (or UTF-16 nobody marked).
    if (s.find('\0') != std::string_view::npos) return NotTrue();
    detected_ = LooksUtf8(s) ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
  }

  // Field positions are kept in 32 bits; no catalogue's text comes near that.
  if (s.size() >= UINT32_MAX) return NotTrue();
  text_.reserve(s.size());
  const size_t n = s.size();
  size_t pos = 0;
  int32_t line = 1;
  // Past a line end (CR LF, LF or a lone CR) at pos.
  auto skip_line_end = [&] {
    if (s[pos] == '\r' && pos + 1 < n && s[pos + 1] == '\n') ++pos;
    ++pos;
    ++line;
  };
  while (pos < n) {
    // A line that is empty once its blanks are left out holds no record.
    size_t p = pos;
    while (p < n && s[p] == ' ') ++p;
    if (p == n) break;
    if (IsLineEnd(s[p])) {
      pos = p;
      skip_line_end();
      continue;
    }
    const size_t record_start = pos;
    Record rec{line, static_cast<uint32_t>(ends_.size()), 0};
    for (;;) {  // one field after another
      const size_t field_start = text_.size();
      if (pos < n && s[pos] == '"') {
        ++pos;
        for (;;) {
          if (pos - record_start > kCsvRecordLimit) return NotTrue();
          if (pos >= n)
            return Status::Error("Line " + std::to_string(rec.line) +
                                 " opens a quoted field that is never closed.  Import aborted.");
          const char c = s[pos];
          if (c == '"') {
            if (pos + 1 < n && s[pos + 1] == '"') {
              text_ += '"';
              pos += 2;
              continue;
            }
            ++pos;
            break;
          }
          if (IsLineEnd(c)) {
            text_ += "\r\n";
            skip_line_end();
            continue;
          }
          // A run of ordinary characters at once.
          size_t e = pos;
          while (e < n && s[e] != '"' && !IsLineEnd(s[e])) ++e;
          text_.append(s.data() + pos, e - pos);
          pos = e;
        }
        // After the closing quote: blanks are ignored; anything else up to the
        // separator is kept as it stands.
        size_t e = pos;
        while (e < n && s[e] != ',' && !IsLineEnd(s[e])) ++e;
        std::string_view rest = TrimRight(s.substr(pos, e - pos));
        text_.append(rest);
        pos = e;
        // The quotes' content loses its blanks at both ends.
        std::string_view inner = Trim(std::string_view(text_).substr(field_start));
        const size_t lead = static_cast<size_t>(inner.data() - (text_.data() + field_start));
        const size_t len = inner.size();
        if (lead > 0) std::memmove(text_.data() + field_start, text_.data() + field_start + lead, len);
        text_.resize(field_start + len);
      } else {
        // Unquoted: taken as it stands, blanks and any quote included.
        size_t e = pos;
        while (e < n && s[e] != ',' && !IsLineEnd(s[e])) ++e;
        text_.append(s.data() + pos, e - pos);
        pos = e;
      }
      ends_.push_back(static_cast<uint32_t>(text_.size()));
      ++rec.count;
      if (pos - record_start > kCsvRecordLimit) return NotTrue();
      if (pos < n && s[pos] == ',') {
        ++pos;  // a comma at the end of the line is one more, empty, field
        continue;
      }
      if (pos < n) skip_line_end();
      break;
    }
    if (records_.empty() && rec.count < 2) return NotTrue();  // no separator: not comma-delimited
    if (!records_.empty() && rec.count != records_[0].count && ragged_++ == 0) first_ragged_ = records_.size();
    records_.push_back(rec);
  }
  if (records_.empty()) return NotTrue();
  return Status::Ok();
}

std::string_view CsvFile::Field(size_t r, size_t k) const {
  const Record& rec = records_[r];
  if (k >= rec.count) return {};
  const size_t i = rec.first + k;
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::string CsvRaggedText(const CsvFile& file) {
  const CsvFile::Record* r = file.first_ragged();
  if (!r) return {};
  std::string text = "Inconsistency in ASCII file: line " + std::to_string(r->line) + " holds " +
                     std::to_string(r->count) + (r->count == 1 ? " field" : " fields") + " where line 1 holds " +
                     std::to_string(file.field_count()) + ".";
  const int32_t more = file.ragged_records() - 1;
  if (more > 0)
    text += "  " + std::to_string(more) + (more == 1 ? " more record differs" : " more records differ") +
            " from line 1 as well.";
  return text;
}

std::string CsvRaggedRefusal(const CsvFile& file) {
  return CsvRaggedText(file) + "  Import aborted; the library is as it was.";
}

std::string CsvRaggedQuestion(const CsvFile& file) {
  return CsvRaggedText(file) +
         "  Import anyway, leaving out the extra fields and leaving the missing fields empty?";
}

namespace {

constexpr const char* kFixedCaptions[] = {"MEDIA TYPE", "QUANTITY IN SET", "CATEGORY",        "CATALOG NUMBER",
                                          "LOCATION",   "INDUSTRY RATING", "PERSONAL RATING", "DATED",
                                          "VALUE",      "NOTES"};

}  // namespace

std::vector<CsvTargetItem> CsvTargetItems(const Settings& settings) {
  std::vector<CsvTargetItem> items;
  items.reserve(kCsvTargetCount);
  items.push_back({CsvTarget::Title, AnsiUpper(settings.TitleCaption.trimmed())});
  items.push_back({CsvTarget::Artist, AnsiUpper(settings.ArtistCaption.trimmed())});
  for (int i = 0; i < 10; ++i) items.push_back({static_cast<CsvTarget>(i + 2), kFixedCaptions[i]});
  return items;
}

std::optional<CsvTarget> CsvTargetNamed(const Settings& settings, std::string_view caption) {
  const std::string_view wanted = Trim(caption);
  for (const CsvTargetItem& item : CsvTargetItems(settings))
    if (AnsiCompareNoCase(item.caption, wanted) == 0) return item.target;
  return std::nullopt;
}

std::string CsvFieldEntry(int32_t data_field, std::string_view field_text) {
  return NumberText(static_cast<int64_t>(data_field)) + " > " + std::string(field_text);
}

std::string CsvMatchEntry(int32_t data_field, std::string_view caption) {
  return CsvFieldEntry(data_field, caption);
}

Result<std::vector<CsvMatch>> ParseCsvMatches(std::string_view text, const Settings& settings, int32_t fields) {
  Result<std::vector<CsvMatch>> r;
  const std::vector<CsvTargetItem> items = CsvTargetItems(settings);
  auto caption = [&items](CsvTarget t) { return items[static_cast<size_t>(t)].caption; };
  std::string names;
  for (const CsvTargetItem& i : items) names += (names.empty() ? "" : ", ") + i.caption;
  bool used[kCsvTargetCount] = {};
  std::vector<bool> field_used(static_cast<size_t>(std::max(fields, 0)) + 1, false);
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view part = Trim(text.substr(at, comma - at));
    at = comma + 1;
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    const std::string_view number = eq == std::string_view::npos ? part : Trim(part.substr(0, eq));
    int32_t k = 0;
    bool digits = !number.empty() && number.size() < 9;
    for (char c : number) digits = digits && c >= '0' && c <= '9';
    if (eq == std::string_view::npos || !digits) {
      r.status = Status::Error("The match \"" + std::string(part) + "\" is not of the form NUMBER=FIELD.");
      return r;
    }
    for (char c : number) k = k * 10 + (c - '0');
    const std::optional<CsvTarget> target = CsvTargetNamed(settings, part.substr(eq + 1));
    if (!target) {
      std::string text(1, '"');
      text += Trim(part.substr(eq + 1));
      text += "\" is not a field an import can fill; the fields are " + names + ".";
      r.status = Status::Error(std::move(text));
      return r;
    }
    if (k < 1 || k > fields) {
      r.status = Status::Error("Data field " + std::to_string(k) + " is not in the file: its lines hold " +
                               std::to_string(fields) + " fields.");
      return r;
    }
    if (field_used[static_cast<size_t>(k)]) {
      r.status = Status::Error("Data field " + std::to_string(k) + " is matched twice.");
      return r;
    }
    if (*target != CsvTarget::Notes && used[static_cast<size_t>(*target)]) {
      r.status = Status::Error(caption(*target) + " is matched twice; only NOTES may take more than one data field.");
      return r;
    }
    field_used[static_cast<size_t>(k)] = true;
    used[static_cast<size_t>(*target)] = true;
    r.outcome.push_back({k, *target});
  }
  if (r.outcome.empty()) r.status = Status::Error(kCsvNeedMatchesText);
  return r;
}

namespace {

ItemField FieldOf(CsvTarget t) {
  switch (t) {
    case CsvTarget::Title: return ItemField::Title;
    case CsvTarget::Artist: return ItemField::Artist;
    case CsvTarget::MediaType: return ItemField::Media_Type;
    case CsvTarget::Quantity: return ItemField::Qty_in_Set;
    case CsvTarget::Category: return ItemField::Category;
    case CsvTarget::CatalogNumber: return ItemField::Catalog_Number;
    case CsvTarget::Location: return ItemField::Location;
    case CsvTarget::IndustryRating: return ItemField::Rated;
    case CsvTarget::PersonalRating: return ItemField::Personal_Rating;
    case CsvTarget::Dated: return ItemField::Dated;
    case CsvTarget::Value: return ItemField::Value;
    case CsvTarget::Notes: return ItemField::Notes;
  }
  return ItemField::Notes;
}

// Outside Notes a line break of a quoted field is one blank.
void BreaksToBlanks(std::string& s) {
  size_t to = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      s[to++] = ' ';
      ++i;
    } else {
      s[to++] = s[i];
    }
  }
  s.resize(to);
}

}  // namespace

void ConvertCsvRecord(const CsvFile& file, size_t r, std::span<const CsvMatch> matches, CsvEncoding encoding,
                      const ItemRecord& blank, ItemRecord& out, CsvImportCount& count) {
  out = blank;
  std::string value;
  std::string notes;
  bool notes_matched = false;
  for (const CsvMatch& m : matches) {
    const std::string_view field = file.Field(r, static_cast<size_t>(m.data_field - 1));
    value.clear();
    AppendAnsiText(value, field, encoding, &count.unmappable);
    const ItemField f = FieldOf(m.target);
    if (m.target == CsvTarget::Notes) {
      // Each matched field follows what the notes hold so far, with a line break.
      notes.resize(TrimRight(notes).size());
      notes += value;
      notes += "\r\n";
      if (notes.size() > FieldWidth(ItemField::Notes)) notes.resize(FieldWidth(ItemField::Notes));
      notes_matched = true;
      continue;
    }
    BreaksToBlanks(value);
    switch (KindOf(f)) {
      case FieldKind::Text: SetText(out, f, value); break;
      case FieldKind::Integer: {
        bool beyond = false, limited = false;
        const int16_t v = ToInt16(LeadingNumber(value, &beyond), &limited);
        if (beyond || limited) ++count.limited;
        if (f == ItemField::Personal_Rating)
          out.Personal_Rating = v;
        else
          out.Qty_in_Set = v;
        break;
      }
      case FieldKind::Double: {
        bool beyond = false;
        out.Value = LeadingNumber(value, &beyond);
        if (beyond) ++count.limited, ++count.limited_values;
        break;
      }
      case FieldKind::Long: break;
    }
  }
  if (notes_matched) SetText(out, ItemField::Notes, notes);
}

int32_t CountUnmappable(const CsvFile& file, std::span<const CsvMatch> matches, CsvEncoding encoding, bool header) {
  if (encoding == CsvEncoding::Windows1252) return 0;
  int32_t n = 0;
  std::string scratch;
  for (size_t r = header ? 1 : 0; r < file.records().size(); ++r)
    for (const CsvMatch& m : matches) {
      scratch.clear();
      AppendAnsiText(scratch, file.Field(r, static_cast<size_t>(m.data_field - 1)), encoding, &n);
    }
  return n;
}

Result<CsvImportCount> ImportCsvRecords(const CsvImportRequest& q) {
  Result<CsvImportCount> result;
  if (q.matches.empty()) {
    result.status = Status::Error(kCsvNeedMatchesText);
    return result;
  }
  if (q.file.ragged_records() > 0 && !q.accept_ragged) {
    result.status = Status::Error(CsvRaggedRefusal(q.file));
    return result;
  }
  const size_t first = q.header ? 1 : 0;
  const size_t total = q.file.records().size();
  if (first >= total) {
    result.status = Status::Error(kImportNothingText);
    return result;
  }
  if (q.accept_unmappable) {
    const int32_t n = CountUnmappable(q.file, q.matches, q.encoding, q.header);
    if (n > 0 && !q.accept_unmappable(n)) {
      result.status = Status::Told();
      return result;
    }
  }
  ImportWriter writer(q.library, q.progress, q.ops);
  if (Status s = writer.Begin(kImportingCaption, static_cast<int32_t>(total - first)); !s) {
    result.status = s;
    return result;
  }
  const ItemRecord& blank = q.library.blank_record();
  ItemRecord record;
  for (size_t r = first; r < total; ++r) {
    ConvertCsvRecord(q.file, r, q.matches, q.encoding, blank, record, result.outcome);
    if (Status s = writer.Put(record); !s) {
      result.status = s;
      return result;
    }
  }
  result.status = writer.Commit();
  if (result.status) result.outcome.imported = writer.count();
  return result;
}

std::string CsvImportReport(const CsvImportCount& count) {
  std::string text = std::string(kCsvCompleteText) + "\r\n\r\n" + std::to_string(count.imported) +
                     (count.imported == 1 ? " record was imported." : " records were imported.");
  const bool one = count.limited == 1;
  if (count.limited > 0 && count.limited_values == 0)
    text += "  " + std::to_string(count.limited) + (one ? " rating or quantity lay" : " ratings or quantities lay") +
            " outside -32768 to 32767 and " + (one ? "was" : "were") + " limited to that range.";
  else if (count.limited > 0)
    text += "  " + std::to_string(count.limited) +
            (one ? " number lay outside what its field can hold" : " numbers lay outside what their fields can hold") +
            " (-32768 to 32767 for ratings and quantities, -1.79769313486231E+308 to 1.79769313486231E+308 for "
            "values) and " + (one ? "was" : "were") + " limited to that range.";
  if (count.unmappable > 0)
    text += "  " + std::to_string(count.unmappable) +
            (count.unmappable == 1 ? " character has" : " characters have") +
            " no Windows-1252 form and " + (count.unmappable == 1 ? "was" : "were") + " stored as \"?\".";
  return text;
}

std::string CsvUnmappableQuestion(int32_t unmappable) {
  return std::to_string(unmappable) + (unmappable == 1 ? " character" : " characters") +
         " of the matched fields cannot be stored in a library (they have no Windows-1252 form) and would "
         "become \"?\".  Import anyway?";
}

CsvOpenOutcome OpenCsvForImport(const fs::path& path, const Library& library, Prompts& prompts, CsvFile& file) {
  if (!HasExtensionNoCase(path, {".TXT", ".CSV"})) {
    prompts.inform(kCsvNotCsvNameText, Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  if (!ImportFileExists(path)) {
    prompts.inform(kImportFileMissingText, Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  if (Status s = file.Read(path); !s) {
    prompts.inform(s.message(), Icon::Stop);
    return CsvOpenOutcome::Refused;
  }
  if (file.ragged_records() > 0 &&
      prompts.message(CsvRaggedQuestion(file), Icon::Exclamation, Buttons::YesNoDefaultNo, kConfirmTitle) !=
          Answer::Yes)
    return CsvOpenOutcome::Declined;
  if (!ConfirmImportOverwrite(library, prompts)) return CsvOpenOutcome::Declined;
  return CsvOpenOutcome::Ready;
}

}  // namespace vantrel
