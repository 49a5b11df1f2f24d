// IMPORT from the older programs' music and video files: the byte layouts,
// the mapping into the item record, and the reading of whole and cut files.
#include "exchange/program_import.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vantrel {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// A source record of `size` blanks with texts put at 1-based byte positions,
// written here from the layout rather than by the code under test.
std::string SourceRecord(size_t size, std::vector<std::pair<size_t, std::string>> texts) {
  std::string r(size, ' ');
  for (const auto& [first, text] : texts) r.replace(first - 1, text.size(), text);
  return r;
}

std::string Music(std::vector<std::pair<size_t, std::string>> texts) { return SourceRecord(450, std::move(texts)); }
std::string Video(std::vector<std::pair<size_t, std::string>> texts) { return SourceRecord(340, std::move(texts)); }

ItemRecord Convert(ProgramFile kind, const std::string& source) {
  ItemRecord item = ProgramImportBase(kind, ItemRecord::Blank());
  ConvertProgramRecord(kind, source, item);
  return item;
}

const std::string kCrLf = "\r\n";

TEST(ProgramImportLayout, MusicRecordMapsEveryFieldByItsBytes) {
  // Bytes the layout does not read hold X, so a position off by one shows.
  std::string src = Music({{1, "Abbey Road"},
                           {51, "John"},
                           {101, "Smith"},
                           {161, "The Album"},
                           {241, "09-26-1969"},
                           {251, "Compact Disc"},
                           {273, "PCS 7088"},
                           {303, "Remastered"},
                           {377, "rock; sixties"}});
  for (auto [first, last] : {std::pair<size_t, size_t>{151, 160}, {211, 240}, {271, 272}, {288, 302}, {334, 376},
                             {408, 450}})
    src.replace(first - 1, last - first + 1, std::string(last - first + 1, 'X'));
  const ItemRecord item = Convert(ProgramFile::Music, src);
  EXPECT_EQ(item.Title.trimmed_right(), "Abbey Road");
  EXPECT_EQ(item.Artist.trimmed_right(), "Smith, John");
  EXPECT_EQ(item.Dated.trimmed_right(), "09-26-1969");
  EXPECT_EQ(item.Media_Type.trimmed_right(), "Compact Disc");
  EXPECT_EQ(item.Catalog_Number.trimmed_right(), "PCS 7088");
  EXPECT_EQ(item.Notes.trimmed_right(), "Album Title: The Album" + kCrLf + kCrLf + "Comments: Remastered" + kCrLf +
                                            kCrLf + "Key Phrases: rock; sixties");
  // The rest is the blank record's.
  ItemRecord expected = ItemRecord::Blank();
  expected.Title = item.Title;
  expected.Artist = item.Artist;
  expected.Dated = item.Dated;
  expected.Media_Type = item.Media_Type;
  expected.Catalog_Number = item.Catalog_Number;
  expected.Notes = item.Notes;
  EXPECT_EQ(item, expected);
}

TEST(ProgramImportLayout, TextsAreCleanedAndCut) {
  const std::string fifty_a(50, 'a'), fifty_b(50, 'b');
  struct Case {
    const char* what;
    std::string source;
    std::string title;
    std::string artist;  // trimmed right
  } cases[] = {
      {"name parts blank: a comma and a blank", Music({{1, "T"}}), "T", ","},
      {"name parts of 50 each: cut to the field's 100", Music({{51, fifty_b}, {101, fifty_a}}), "",
       fifty_a + ", " + fifty_b.substr(0, 48)},
      {"NUL padding trimmed like blanks", Music({{1, std::string("Help!\0\0\0\0", 9)}, {101, std::string("Lennon\0", 7)}}),
       "Help!", "Lennon,"},
      {"control bytes inside a line become blanks", Music({{1, "One\tTwo\rThree\nFour\x7f" "Five"}}),
       "One Two Three Four Five", ","},
      {"leading blanks are kept", Music({{1, "  Indented"}}), "  Indented", ","},
      {"Windows-1252 letters pass unchanged", Music({{1, "Caf\xe9 \x80"}}), "Caf\xe9 \x80", ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ItemRecord item = Convert(ProgramFile::Music, c.source);
    EXPECT_EQ(item.Title.trimmed_right(), c.title);
    EXPECT_EQ(item.Artist.trimmed_right(), c.artist);
  }
  // NUL bytes all through the notes' parts leave only the captions.
  const ItemRecord zeros = Convert(ProgramFile::Music, std::string(450, '\0'));
  EXPECT_EQ(zeros.Notes.trimmed_right(),
            "Album Title: " + kCrLf + kCrLf + "Comments: " + kCrLf + kCrLf + "Key Phrases:");
  EXPECT_EQ(zeros.Artist.stored().substr(0, 3), ",  ");
}

TEST(ProgramImportLayout, VideoRecordMapsEveryFieldAndIsAlwaysAVideoTape) {
  // The counter's first byte is the catalog number's last (byte 184).
  std::string src = Video({{1, "Casablanca"},
                           {101, "1942"},
                           {115, "Bogart, Bergman"},
                           {175, "VT-000077"},
                           {184, "1234"},
                           {189, "102"},
                           {193, "Recorded off air"},
                           {267, "classic"}});
  for (auto [first, last] : {std::pair<size_t, size_t>{51, 100}, {111, 114}, {165, 174}, {192, 192}})
    src.replace(first - 1, last - first + 1, std::string(last - first + 1, 'X'));
  const ItemRecord item = Convert(ProgramFile::Video, src);
  EXPECT_EQ(item.Title.trimmed_right(), "Casablanca");
  EXPECT_EQ(item.Dated.trimmed_right(), "1942");
  EXPECT_EQ(item.Artist.trimmed_right(), "Bogart, Bergman");
  EXPECT_EQ(item.Catalog_Number.trimmed_right(), "VT-0000771");
  EXPECT_EQ(item.Media_Type.trimmed_right(), "Video Tape");
  EXPECT_EQ(item.Notes.trimmed_right(), "Counter: 1234" + kCrLf + "Length: 102" + kCrLf + kCrLf +
                                            "Notes: Recorded off air" + kCrLf + kCrLf + "Key Phrases: classic");
  EXPECT_TRUE(item.On_Loan_To.blank());
  EXPECT_EQ(item.Personal_Rating, 10);
  EXPECT_EQ(item.Qty_in_Set, 1);

  // Counter 1234, length 120, empty notes and key phrases.
  const ItemRecord bare = Convert(ProgramFile::Video, Video({{184, "1234"}, {189, "120"}}));
  EXPECT_EQ(bare.Notes.trimmed_right(),
            "Counter: 1234" + kCrLf + "Length: 120" + kCrLf + kCrLf + "Notes: " + kCrLf + kCrLf + "Key Phrases:");
  // Whatever the file holds where a media type might be.
  const ItemRecord other = Convert(ProgramFile::Video, std::string(340, 'Z'));
  EXPECT_EQ(other.Media_Type.trimmed_right(), "Video Tape");
}

TEST(ProgramImportLayout, BaseRecordHasNoBorrowerWhateverTheBlankHolds) {
  ItemRecord blank = ItemRecord::Blank();
  blank.On_Loan_To.set("Someone");
  blank.Category.set("Kept");
  EXPECT_TRUE(ProgramImportBase(ProgramFile::Music, blank).On_Loan_To.blank());
  EXPECT_EQ(ProgramImportBase(ProgramFile::Music, blank).Category.trimmed_right(), "Kept");
  EXPECT_EQ(ProgramImportBase(ProgramFile::Video, blank).Media_Type.trimmed_right(), "Video Tape");
}

// Reads every record of a file of `bytes`; the titles and the missing bytes of each.
struct ReadBack {
  std::vector<std::string> titles;
  std::vector<size_t> short_bytes;
  int32_t expected = 0;
};

ReadBack ReadAll(const std::string& path, size_t size) {
  ReadBack out;
  ProgramFileReader reader(path, size);
  EXPECT_TRUE(reader.Open());
  out.expected = reader.expected_records();
  std::string_view record;
  for (;;) {
    Result<bool> r = reader.Next(record);
    EXPECT_TRUE(r.status);
    if (!r.outcome) break;
    EXPECT_EQ(record.size(), size);
    out.titles.push_back(ProgramFileText(record, 1, 50));
    out.short_bytes.push_back(reader.short_bytes());
    if (reader.short_bytes() > 0) {
      // Only blanks beyond what the file holds.
      EXPECT_EQ(record.substr(size - reader.short_bytes()), std::string(reader.short_bytes(), ' '));
    }
  }
  return out;
}

TEST(ProgramFileReader, WholeAndCutFiles) {
  TempDir dir;
  const std::string path = dir.file("MYMUSIC.DAT");
  std::string many;
  for (int i = 1; i <= 300; ++i) many += Music({{1, "song " + std::to_string(i)}, {450, "x"}});
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> titles;
    size_t last_short;
  } cases[] = {
      {"900 bytes: exactly two records", Music({{1, "one"}}) + Music({{1, "two"}}), {"one", "two"}, 0},
      {"one byte more: a third, nearly all blanks", Music({{1, "one"}}) + Music({{1, "two"}}) + "T",
       {"one", "two", "T"}, 449},
      {"cut inside the title", Music({{1, "one"}}) + "half a ti", {"one", "half a ti"}, 441},
      {"two bytes", "ab", {"ab"}, 448},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    const ReadBack r = ReadAll(path, 450);
    EXPECT_EQ(r.titles, c.titles);
    EXPECT_EQ(r.expected, static_cast<int32_t>(c.titles.size()));
    ASSERT_FALSE(r.short_bytes.empty());
    EXPECT_EQ(r.short_bytes.back(), c.last_short);
    for (size_t i = 0; i + 1 < r.short_bytes.size(); ++i) EXPECT_EQ(r.short_bytes[i], 0u);
  }
  {
    SCOPED_TRACE("more records than one read takes, cut in the last");
    WriteBytes(path, many + "last");
    const ReadBack r = ReadAll(path, 450);
    ASSERT_EQ(r.titles.size(), 301u);
    for (int i = 1; i <= 300; ++i) EXPECT_EQ(r.titles[i - 1], "song " + std::to_string(i));
    EXPECT_EQ(r.titles.back(), "last");
    EXPECT_EQ(r.short_bytes.back(), 446u);
  }
}

TEST(ProgramFileReader, MissingFileIsAnErrorNotAnEmptyFile) {
  TempDir dir;
  ProgramFileReader reader(dir.file("VCRBASE.DAT"), 340);
  const Status s = reader.Open();
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("VCRBASE.DAT"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
