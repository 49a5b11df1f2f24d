// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a comma-delimited file a piece at a time: how it splits into records
// and fields, how its encoding is told, what is refused, and that neither
// depends on where the pieces end (every case is read at every piece size up
// to its length).
#include "exchange/csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/ansi_text.h"
#include "exchange/csv_import.h"
#include "support/generated_csv.h"

namespace vantrel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One pass over a text. rows[i] starts at lines[i], and an empty error means the end was reached;
// after a refusal the rows read before it are still here.
struct Reading {
  Rows rows;
  std::vector<int64_t> lines;
  std::string error;
};

// Copies each record out before the next call to Next, so the result does not depend on how long
// the reader keeps a field's bytes. With no encoding given the reader has to tell it from the
// bytes, at whatever piece size is asked for.
Reading ReadAll(std::string_view bytes, size_t chunk, std::optional<CsvEncoding> encoding = std::nullopt) {
  CsvMemorySource source(bytes);
  CsvReader reader(source, encoding, chunk);
  Reading out;
  for (;;) {
    Result<bool> next = reader.Next();
    // The status has to be looked at before the outcome: a refusal is a failed status, while the
    // end of the text is a good status with a false outcome.
    if (!next.status) {
      out.error = next.status.message();
      return out;
    }
    if (!next.outcome) return out;
    out.rows.emplace_back();
    for (size_t k = 0; k < reader.field_count(); ++k) out.rows.back().emplace_back(reader.field(k));
    out.lines.push_back(reader.line());
  }
}

// Piece sizes that put a border after every byte of `bytes` (1), and at every
// offset on its own (the size of the offset), and the size the import uses.
std::vector<size_t> ChunkSizes(std::string_view bytes) {
  std::vector<size_t> sizes;
  // Five bytes give the sizes 1 to 6. The last is one more than the text holds, so the first piece
  // already comes back short. Each text is read about as many times as it has bytes, which is why
  // the tables using this hold short texts.
  for (size_t n = 1; n <= bytes.size() + 1; ++n) sizes.push_back(n);
  sizes.push_back(kCsvChunkSize);
  return sizes;
}

// Writes each code unit as it stands, with no check of surrogates: a pair in the literal becomes
// four bytes, and a lone half goes through unchanged, which the U+FFFD case needs. Without a mark
// the reader has only the pattern of the bytes to go by.
std::string Utf16(std::u16string_view s, bool big_endian, bool mark = true) {
  std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char16_t c : s) {
    // U+20AC splits into 20 and AC: big-endian writes 20 AC, little-endian AC 20.
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

TEST(CsvReader, SplitsRecordsAndFieldsWhereverThePiecesEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    Rows rows;
    // Left empty where line numbers are not the point of the case; they are then not compared.
    std::vector<int64_t> lines = {};
  } cases[] = {
      {"three quoted fields", R"("1","Abbey Road","Beatles")", {{"1", "Abbey Road", "Beatles"}}},
      {"an empty middle field", "a,,c", {{"a", "", "c"}}},
      {"a comma at the end is an empty last field", "a,b,", {{"a", "b", ""}}},
      {"an empty first field", ",b", {{"", "b"}}},
      {"a comma inside quotes", R"("Smith, John",x)", {{"Smith, John", "x"}}},
      {"unquoted blanks stay, quoted ones go", R"( a ,"  b  ")", {{" a ", "b"}}},
      {"leading blanks make a quoted field unquoted", "  \"a\",b", {{"  \"a\"", "b"}}},
      {"a doubled quote is one quote", R"("say ""hi""",x)", {{"say \"hi\"", "x"}}},
      {"a quote inside an unquoted field is ordinary", "12\" single,x", {{"12\" single", "x"}}},
      {"blanks after a closing quote are ignored", R"("a"  ,"b" )", {{"a", "b"}}},
      {"text after a closing quote is kept", R"("a" x ,b)", {{"a x", "b"}}},
      {"the program's own quote-comma-quote", R"(" 8","a','b","")", {{"8", "a','b", ""}}},
      {"CR LF line ends", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"LF line ends, the last line without one", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"lone CR line ends", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a quoted CR LF break, a record over two lines",
       "\"n1\r\nn2\",x\r\ny,z",
       {{"n1\r\nn2", "x"}, {"y", "z"}},
       {1, 3}},
      {"a quoted LF or CR break becomes CR LF", "\"a\nb\rc\",x", {{"a\r\nb\r\nc", "x"}}},
      {"a quoted break at either end of the quotes",
       "\"a\r\n\",\"\r\nb\"\r\nc,d",
       {{"a\r\n", "\r\nb"}, {"c", "d"}},
       {1, 4}},
      {"blank lines are skipped wherever they are",
       "\r\na,b\r\n\r\n   \r\nc,d\r\n\r\n",
       {{"a", "b"}, {"c", "d"}},
       {2, 5}},
      {"multi-byte UTF-8 is carried whole",
       "caf\xC3\xA9,\xE2\x82\xAC\xF0\x9F\x98\x80\r\n\"\xE4\xB8\xAD\r\n\",x",
       {{"caf\xC3\xA9", "\xE2\x82\xAC\xF0\x9F\x98\x80"}, {"\xE4\xB8\xAD\r\n", "x"}},
       {1, 2}},
      {"a one-line file", "a,b", {{"a", "b"}}},
      {"ragged records are kept for the check", "a,b\nc,d,e\nf", {{"a", "b"}, {"c", "d", "e"}, {"f"}}},
      {"UTF-16 is decoded to UTF-8",
       Utf16(u"\"caf\u00E9\r\n\",\U0001F600\r\nx,\u4E00", false),
       {{"caf\xC3\xA9\r\n", "\xF0\x9F\x98\x80"}, {"x", "\xE4\xB8\x80"}},
       {1, 3}},
      {"big-endian UTF-16 without a mark",
       Utf16(u"a,\u00E9\r\nb,c", true, false),
       {{"a", "\xC3\xA9"}, {"b", "c"}},
       {1, 2}},
      {"a lone surrogate becomes U+FFFD", Utf16(u"a,\xD800x,\xDC00", false), {{"a", "\xEF\xBF\xBDx", "\xEF\xBF\xBD"}}},
  };
  for (const Case& c : cases) {
    for (size_t chunk : ChunkSizes(c.bytes)) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(chunk));
      // No encoding is named, so the UTF-16 cases also test that it is told correctly from pieces
      // of a single byte, which hold half a character.
      const Reading r = ReadAll(c.bytes, chunk);
      // Stops here on a refusal, since the rows would then be only the part read before it.
      ASSERT_EQ(r.error, "");
      EXPECT_EQ(r.rows, c.rows);
      if (!c.lines.empty()) {
        EXPECT_EQ(r.lines, c.lines);
      }
    }
  }
}

// Keeps the status beside the file, so that a test can expect a refusal as well as a good scan.
struct Scanned {
  Status status;
  CsvFile file;
};

// The source is gone once this returns, so the tests ask the file only for what the scan left in
// it: counts, encoding, first fields and messages made from them.
Scanned Scan(std::string_view bytes, size_t chunk = kCsvChunkSize, std::optional<CsvEncoding> encoding = std::nullopt) {
  CsvMemorySource source(bytes);
  Scanned s;
  s.status = s.file.Scan(source, encoding, chunk);
  return s;
}

// Random records of long and short fields, each holding commas, quotes and
// line breaks of every kind at random places (so that the end of a field lies
// at every offset of the sixteen bytes looked at in one step, and a piece
// ends inside it): read exactly as written, quoted or bare, and as the import
// reads a file of another program (a quoted field's line breaks as CR LF, its
// blanks at both ends left out).
TEST(CsvReader, RandomFieldsComeBackAsWritten) {
  // Works out the expected text independently of the reader. Each CR, LF or CR LF becomes one CR
  // LF, and the blanks at the ends are cut last.
  auto other_program = [](std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
      // A CR directly before an LF is one break with it, so the index steps over the LF too. CR LF
      // gives one CR LF, but LF CR gives two.
      if (field[i] != '\r' && field[i] != '\n') out += field[i];
      else out += "\r\n", i += field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n';
    }
    return std::string(Trim(out));
  };
  // A fixed seed, and plain remainders rather than a library distribution, give the same records
  // on every run, so a failing round can be repeated.
  std::mt19937 rng(36);
  // Bare fields get no comma and no line break, as either would end the field. They may hold
  // quotes, which are ordinary once the field has started with something else.
  const std::string quoted_bytes = "abc ,\"\r\n\xE9", bare_bytes = "abc \"\xE9.";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    Rows rows, trimmed;
    const int records = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < records; ++r) {
      rows.emplace_back();
      trimmed.emplace_back();
      // Two to six fields. With at least two, each record holds a comma; a single empty bare field
      // would be a blank line, which the reader skips, and the rows would no longer match.
      const int fields = 2 + static_cast<int>(rng() % 5);
      for (int k = 0; k < fields; ++k) {
        const bool quoted = rng() % 2 == 0;
        const std::string& from = quoted ? quoted_bytes : bare_bytes;
        // About one field in three may be up to 69 bytes long, enough to cross several
        // sixteen-byte steps; the rest have at most 7, so that many ends fall within one step.
        // Length 0 is possible in both.
        std::string field(rng() % 3 == 0 ? rng() % 70 : rng() % 8, ' ');
        for (char& c : field) c = from[rng() % from.size()];
        // A bare field starting with a quote or a blank, or ending a line
        // in blanks, reads as something else: keep those quoted-only.
        if (!quoted && !field.empty()) field.front() = field.back() = 'x';
        if (k > 0) bytes += ',';
        if (quoted) {
          bytes += '"';
          for (char c : field) {
            // A quote inside the quotes is written twice, so a"b goes out as "a""b" and must come
            // back with one.
            if (c == '"') bytes += '"';
            bytes += c;
          }
          bytes += '"';
        } else {
          bytes += field;
        }
        rows.back().push_back(field);
        // Only quoted fields differ between the two ways of reading; a bare field is expected
        // unchanged in both.
        trimmed.back().push_back(quoted ? other_program(field) : field);
      }
      bytes += rng() % 2 == 0 ? "\r\n" : "\n";
    }
    // The same bytes are read both ways, each with a new source and reader, at sizes below, around
    // and far above the sixteen-byte step. The random size lies between 16 and 63.
    for (const bool exact : {true, false})
      for (size_t chunk : {size_t{1}, size_t{7}, size_t{16 + rng() % 48}, kCsvChunkSize}) {
        CsvMemorySource source(bytes);
        // The encoding is named because the random E9 bytes would otherwise leave it to be judged
        // afresh for each text. Read this way they come back as the same single bytes.
        CsvReader reader(source, CsvEncoding::Windows1252, chunk);
        // Set before the first Next, so that it holds from the first record on.
        reader.set_exact_quoted(exact);
        Rows got;
        for (;;) {
          Result<bool> next = reader.Next();
          ASSERT_TRUE(next.status) << next.status.message();
          if (!next.outcome) break;
          got.emplace_back();
          for (size_t k = 0; k < reader.field_count(); ++k) got.back().emplace_back(reader.field(k));
        }
        ASSERT_EQ(got, exact ? rows : trimmed)
            << "round " << round << ", pieces of " << chunk << (exact ? ", exact" : "") << ":\n"
            << bytes;
      }
  }
}

TEST(CsvFile, FindsTheEncodingWhereverThePiecesEnd) {
  using E = CsvEncoding;
  struct Case {
    const char* what;
    std::string bytes;
    E detected;
    // True in the cases that start with a mark, false where the encoding was judged from the
    // content alone.
    bool fixed;
    // Shows that the encoding found is also the one used and that the mark is not part of the
    // field. UTF-16 comes back as UTF-8, while 8-bit text keeps its bytes, so the E9 of the fourth
    // case stays E9.
    std::string first_field;
  } cases[] = {
      {"plain ASCII", "abc,d", E::Windows1252, false, "abc"},
      {"a UTF-8 mark is left out",
       "\xEF\xBB\xBF"
       "abc,d",
       E::Utf8, true, "abc"},
      {"valid UTF-8 with high bytes", "caf\xC3\xA9,d\r\n\xE2\x82\xAC,e", E::Utf8, false, "caf\xC3\xA9"},
      {"bytes that are not UTF-8", "caf\xE9,d", E::Windows1252, false, "caf\xE9"},
      {"a UTF-8 sequence cut off at the end", "ab,c\xE2\x82", E::Windows1252, false, "ab"},
      {"an overlong form is not UTF-8", "\xC0\xAF,d", E::Windows1252, false, "\xC0\xAF"},
      {"UTF-16 little-endian", Utf16(u"caf\u00E9,\u20AC\r\n", false), E::Utf16Le, true, "caf\xC3\xA9"},
      {"UTF-16 big-endian", Utf16(u"\"a,b\",c", true), E::Utf16Be, true, "a,b"},
      {"UTF-16 little-endian without a mark", Utf16(u"Title,Artist\r\nBlue,X\r\n", false, false), E::Utf16Le, false,
       "Title"},
      {"UTF-16 big-endian without a mark", Utf16(u"Title,Artist\r\n", true, false), E::Utf16Be, false, "Title"},
      {"unmarked UTF-16 of another script, with a U+xx00 character",
       Utf16(u"\u4E00\u4E8C\u4E09,\u56DB\u4E94\r\n\u516D\u4E03,\u4E00\u5341\r\n\u767E\u5343,\u4E07\u4E00\r\n", false,
             false),
       E::Utf16Le, false, "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89"},
  };
  for (const Case& c : cases) {
    // At size 1 even a mark arrives in several pieces. The sequence cut off at the end shows that
    // one bad tail is enough to turn the whole text into 8-bit.
    for (size_t chunk : ChunkSizes(c.bytes)) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(chunk));
      const Scanned s = Scan(c.bytes, chunk);
      ASSERT_TRUE(s.status) << s.status.message();
      EXPECT_EQ(s.file.detected(), c.detected);
      EXPECT_EQ(s.file.encoding_fixed(), c.fixed);
      EXPECT_EQ(s.file.FirstField(0), c.first_field);
    }
  }
}

TEST(CsvFile, TheEncodingNamedIsTheEncodingRead) {
  const std::string le = Utf16(u"a,b\r\nc,d\r\n", false, false);
  Scanned s = Scan(le, kCsvChunkSize, CsvEncoding::Utf16Le);
  ASSERT_TRUE(s.status);
  EXPECT_EQ(s.file.detected(), CsvEncoding::Utf16Le);
  EXPECT_EQ(s.file.record_count(), 2);
  // The other byte order reads other characters: no comma, so not comma-delimited.
  EXPECT_EQ(Scan(le, kCsvChunkSize, CsvEncoding::Utf16Be).status.message(), kCsvNotTrueText);
  // As 8-bit text its NUL bytes are refused.
  EXPECT_EQ(Scan(le, kCsvChunkSize, CsvEncoding::Windows1252).status.message(), kCsvNotTrueText);
  // A mark of another encoding than the one named is text of it.
  s = Scan("\xEF\xBB\xBF"
           "a,b",
           kCsvChunkSize, CsvEncoding::Windows1252);
  ASSERT_TRUE(s.status);
  // The three bytes of the mark stay in front of the a, as three 8-bit characters.
  EXPECT_EQ(s.file.FirstField(0), "\xEF\xBB\xBF"
                                  "a");
  // The encoding still counts as fixed, although the mark was read as text.
  EXPECT_TRUE(s.file.encoding_fixed());
}

TEST(CsvFile, RefusesWhatIsNotCommaDelimitedText) {
  struct Case {
    const char* what;
    // Texts with a NUL are built with an explicit length, as a plain literal would be cut at the
    // NUL and the case would test nothing.
    std::string bytes;
    std::string message;
  } cases[] = {
      {"no comma in line 1", "abc\r\nd,e", kCsvNotTrueText},
      {"every comma of line 1 inside quotes", "\"a,b\"\r\nc,d", kCsvNotTrueText},
      {"NUL bytes", std::string("a,b\0c", 5), kCsvNotTrueText},
      {"a NUL byte after the sniffed start", "a,b\r\n" + std::string(5000, 'x') + std::string(1, '\0'),
       kCsvNotTrueText},
      {"a NUL character in UTF-16", Utf16(std::u16string(u"a,b\0c", 5), false), kCsvNotTrueText},
      {"a NUL character in unmarked UTF-16", Utf16(std::u16string(u"ab,cd,ef\0", 9), false, false), kCsvNotTrueText},
      {"a record over 64 KiB", "a," + std::string(70000, 'x'), kCsvNotTrueText},
      {"a quoted field over 64 KiB", "a,\"" + std::string(70000, 'x') + "\"", kCsvNotTrueText},
      {"a record of leading blanks over 64 KiB", std::string(70000, ' ') + "a,b", kCsvNotTrueText},
      {"nothing but blank lines", "  \r\n\r\n", kCsvNotTrueText},
      {"a quote never closed", "a,b\r\n\"c,d\r\ne,f\r\n",
       "Line 2 opens a quoted field that is never closed.  Import aborted."},
  };
  for (const Case& c : cases) {
    // A few sizes instead of ChunkSizes, which would read each 70,000-byte text some 70,000 times.
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, kCsvChunkSize}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(chunk));
      EXPECT_EQ(Scan(c.bytes, chunk).status.message(), c.message);
    }
  }
}

TEST(CsvFile, TheRaggedCheckNamesTheLineAndBothCounts) {
  Scanned s = Scan("a,b,c\n\"x\ny\",b,c\nd,e\nf,g,h,i\n");
  ASSERT_TRUE(s.status);
  EXPECT_EQ(s.file.ragged_records(), 2);
  EXPECT_EQ(s.file.record_count(), 4);
  // The first record that differs is described and the others are only counted: two in all, hence
  // 1 more.
  EXPECT_EQ(CsvRaggedRefusal(s.file),
            "Inconsistency in ASCII file: line 4 holds 2 fields where line 1 holds 3.  1 more record differs "
            "from line 1 as well.  Import aborted; the library is as it was.");
  s = Scan("a,b\nc");
  ASSERT_TRUE(s.status);
  EXPECT_EQ(CsvRaggedText(s.file), "Inconsistency in ASCII file: line 2 holds 1 field where line 1 holds 2.");
}

TEST(CsvFile, AFileOfAnySizeIsCountedAPieceAtATime) {
  // 40,000 records of 2 KB: 80 MB, more than the import may hold in memory.
  testing::GeneratedCsv source(40000, 2000);
  CsvFile file;
  int64_t visited = 0;
  // The visitor is called once for each record, in order and with indexes from 0; the running
  // count checks both.
  ASSERT_TRUE(file.Scan(source, std::nullopt, kCsvChunkSize, [&](const CsvReader& r, int64_t index) {
    EXPECT_EQ(index, visited++);
    EXPECT_EQ(r.field(1).size(), 2000u);
  }));
  // The second fields alone make 40,000 times 2,000 bytes, exactly 80 million; first fields and
  // separators bring the total above it.
  EXPECT_GT(source.total, 80'000'000u);
  // The largest single request was one piece, so the size of the file does not decide how much is
  // asked for at once.
  EXPECT_EQ(source.largest_ask, kCsvChunkSize);
  EXPECT_EQ(file.record_count(), 40000);
  EXPECT_EQ(visited, 40000);
  EXPECT_EQ(file.FirstField(0), "t40000");
  // The scan accepts this many records; the limit shows up only in this message, made from the
  // count.
  EXPECT_EQ(CsvTooManyText(file.record_count()),
            "The file holds 40,000 records; an import takes at most 32,000.  Import aborted; the library is as it "
            "was.");
}

}  // namespace
}  // namespace vantrel
