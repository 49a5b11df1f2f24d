// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/list_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "storage/item_fields.h"

#include "support/recording_print_surface.h"
#include "support/recording_progress.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::Item;
using testing::ListLibrary;
using testing::RecordingPrintSurface;
using testing::RecordingProgress;

// Prints lists onto a recording surface and compares what was drawn with the expected pages, in
// single-line and multi-line style, and checks how WrapNotes cuts long text. The fixture holds
// seven records and seven list entries that name them; a test first changes the options, the list
// or the library, then calls Print, then reads the surface. Single-line output comes from the text
// stored in the entries, multi-line output from the library's records. The last tests cover
// settings that are refused before a job starts and a draw that fails during one.
const std::string kRule(80, '_');

class ListPrintTest : public ::testing::Test {
 protected:
  ListPrintTest()
      : lib_({Item("One"), Item("Two"), Item("Three"), Item("Four"), Item("Five"), Item("Six"), Item("Seven")}) {
    std::vector<std::string> lines;
    for (int32_t n = 1; n <= 7; ++n) lines.push_back("line " + std::to_string(n));
    std::vector<ListEntry> entries;
    for (int32_t n = 1; n <= 7; ++n) entries.push_back({lines[n - 1], n});
    list_.assign(entries);
  }
  // Passes the members as they stand at the call, so a test must finish its changes to them before
  // printing.
  Status Print() { return PrintList(surface_, list_, lib_.library, settings_, options_, progress_); }

  ListLibrary lib_;
  Settings settings_;
  RecordList list_;
  ListPrintOptions options_;
  RecordingPrintSurface surface_;
  RecordingProgress progress_;
};

TEST_F(ListPrintTest, SingleLinePrintsTheHeaderAndTheLinesAsListed) {
  ASSERT_TRUE(Print());
  const std::string header = HeaderTitleLine(settings_, 0);
  // The rule below the header is as long as the header itself, not the 80 characters of kRule.
  std::vector<std::string> expected = {"Media List", "", header, std::string(header.size(), '_'), ""};
  for (int n = 1; n <= 7; ++n) expected.push_back("line " + std::to_string(n));
  EXPECT_EQ(surface_.lines(), expected);
  // The expected header comes from HeaderTitleLine itself, so this fixed length guards against
  // both sides changing together, for example to an empty header.
  EXPECT_EQ(header.size(), 86u);
  // The blank line has no entry among the texts: the header is third in lines() but second here.
  const auto& texts = surface_.documents[0][0].texts;
  EXPECT_EQ(texts[0].font, (PrintFont{"Arial", 18, true}));
  EXPECT_TRUE(texts[1].font.bold);  // the header
  EXPECT_FALSE(texts.back().font.bold);
  EXPECT_EQ(progress_.captions, std::vector<std::string>{"Printing..."});
  EXPECT_EQ(progress_.ends, 1);
}

TEST_F(ListPrintTest, MultiLinePageBreaksAfterEveryKRecords) {
  options_.style = ListPrintStyle::MultiLine;
  options_.page_breaks = true;
  ASSERT_TRUE(Print());
  // The options' default of three records a page applies: 7 records give pages of 3, 3 and 1.
  ASSERT_EQ(surface_.documents[0].size(), 3u);  // breaks after records 3 and 6, none after 7
  auto block = [](const char* title) { return std::vector<std::string>{std::string("TITLE:  ") + title, kRule}; };
  // The list title stands on page 1 alone, while the page number and its rule open each page.
  std::vector<std::string> first = {"Media List", "", "Page  1", kRule, ""};
  for (const char* t : {"One", "Two", "Three"})
    for (auto& l : block(t)) first.push_back(l);
  EXPECT_EQ(surface_.lines(1), first);
  std::vector<std::string> third = {"Page  3", kRule, "", "TITLE:  Seven", kRule};
  EXPECT_EQ(surface_.lines(3), third);
  EXPECT_EQ(surface_.lines(2)[0], "Page  2");
}

TEST_F(ListPrintTest, MultiLineFieldsLabelsAndNumbers) {
  ItemRecord r = Item("Kind of Blue", "Miles Davis");
  r.Qty_in_Set = 2;
  r.Value = 12.5;
  // A CR LF pair counts as one break, as do a lone CR and a lone LF, so this text prints as four
  // lines.
  r.Notes.set("First line\r\nsecond\rthird\nfourth");
  lib_.Write({r});
  // The library now holds one record. Keeping the fixture's seven entries would name records past
  // the count, and the print would be refused.
  list_.assign({{"x", 1}});
  options_.style = ListPrintStyle::MultiLine;
  options_.fields = {};
  for (int i : {0, 1, 9, 12, 16}) options_.fields[i] = true;
  ASSERT_TRUE(Print());
  // Numbers have three blanks after the colon where texts have two, and the notes start on the
  // line below their label.
  const std::vector<std::string> expected = {"Media List",
                                             "",
                                             "TITLE:  Kind of Blue",
                                             "ARTIST(S):  Miles Davis",
                                             "QUANTITY IN SET:   2",
                                             "VALUE $:   12.5",
                                             "NOTES: ",
                                             "First line",
                                             "second",
                                             "third",
                                             "fourth",
                                             kRule};
  EXPECT_EQ(surface_.lines(), expected);
}

// Everything the multi-line print sends to the device for a varied library: every
// field ticked, texts with trailing blanks and bytes above 127, numbers of every
// sign and size (and NaN, infinity), notes with every kind of line break, blank
// lines, words and runs at and past the line width; entries out of order and
// repeated, page breaks every 2 records and paper shorter than the page so pages
// also fill on their own. The digest pins the output the print had before its
// speed-ups: any change to a text, a position, a font or a page shows here.
TEST_F(ListPrintTest, MultiLineOutputOfAVariedLibraryIsUnchanged) {
  // The seed is fixed and each draw moves it on, so adding or removing a single draw alters the
  // data after it and with it the digest.
  uint32_t seed = 12345;
  // The comma operator advances the state first, modulo 2^32, then yields bits 8 to 23 of it: a
  // value from 0 to 65535.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffu; };
  const char* words[] = {"a",       "jazz",     "quartet",
                         "Caf\xe9", "recorded", "live",
                         "",        "x",        "supercalifragilisticexpialidocious-and-then-some-more-letters",
                         "  "};
  const char* breaks[] = {"\r\n", "\r", "\n", "\r\n\r\n", "\n\r", " ", " ", "  "};
  const double values[] = {0,
                           12.5,
                           -3.25,
                           1e20,
                           1e-7,
                           123456789012345.0,
                           0.1,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -0.0};
  std::vector<ItemRecord> records;
  for (int n = 0; n < 40; ++n) {
    ItemRecord r = Item("");
    for (ItemField f :
         {ItemField::Title, ItemField::Artist, ItemField::Rated, ItemField::Media_Type, ItemField::On_Loan_To,
          ItemField::Loaned_On, ItemField::Last_Loaned_To, ItemField::Catalog_Number, ItemField::Dated,
          ItemField::Location, ItemField::Date_Last_Borrowed, ItemField::Category}) {
      std::string t;
      // Joins 0 to 3 words. A word is not always followed by a blank, so some run together and
      // some fields end in blanks.
      for (uint32_t w = next() % 4; w > 0; --w) t += std::string(words[next() % 10]) + (next() % 3 ? " " : "");
      SetText(r, f, t);
    }
    std::string notes;
    // Records 2 to 4 hold the edge cases: a run that exactly fills an 80-character line, a word
    // that starts just past it, and a run with no blank to break at. Record 1 keeps empty notes.
    if (n == 1) notes = std::string(80, 'y');
    if (n == 2) notes = std::string(79, 'y') + " z";
    if (n == 3) notes = std::string(1000, 'q');
    for (uint32_t w = n > 3 ? next() % 60 : 0; w > 0; --w)
      notes += std::string(words[next() % 10]) + breaks[next() % 8];
    r.Notes.set(notes);
    r.Value = values[next() % 10];
    // The draw is made signed before the subtraction, giving -32768 to 32767, the full range of
    // the field.
    r.Qty_in_Set = static_cast<int16_t>(static_cast<int>(next()) - 32768);
    r.Personal_Rating = static_cast<int16_t>(next() % 11);
    // Wrapped in unsigned arithmetic: the whole 32-bit range, negative counts included.
    r.Times_Borrowed = static_cast<int32_t>(next() * 40000u - 1'000'000'000u);
    records.push_back(r);
  }
  lib_.Write(records);
  std::vector<ListEntry> entries;
  // Counts down 40, 37, ... 1, which is 14 entries; with the 40 in order and the repeat of record
  // 7 the list has 55.
  for (int32_t n = 40; n >= 1; n -= 3) entries.push_back({"x", n});
  for (int32_t n = 1; n <= 40; ++n) entries.push_back({"x", n});
  entries.push_back({"x", 7});
  list_.assign(entries);
  options_.style = ListPrintStyle::MultiLine;
  options_.fields.fill(true);
  options_.page_breaks = true;
  options_.records_per_page = 2;
  surface_.paper_height = 6;

  ASSERT_TRUE(Print());
  std::string dump;
  size_t pages = 0, texts = 0;
  for (const auto& doc : surface_.documents)
    for (const auto& page : doc) {
      ++pages;
      dump += "page\n";
      for (const auto& t : page.texts) {
        ++texts;
        char where[96];
        // Nine decimals make even a tiny shift in position change the digest.
        std::snprintf(where, sizeof where, "%.9f %.9f %s %.3f %d|", t.x, t.y, t.font.name.c_str(), t.font.points,
                      t.font.bold ? 1 : 0);
        dump += where + t.text + "\n";
      }
      for (const auto& l : page.lines) dump += l + "\n";
    }
  uint64_t digest = 1469598103934665603ull;  // FNV-1a
  // Reading the bytes as unsigned keeps those above 127 from being sign-extended before the
  // exclusive or.
  for (unsigned char c : dump) digest = (digest ^ c) * 1099511628211ull;
  // At two records a page, 55 entries need 28 pages; the rest come from pages that filled up. The
  // three counts help to narrow down a digest mismatch.
  EXPECT_EQ(pages, 75u);
  EXPECT_EQ(texts, 1783u);
  EXPECT_EQ(dump.size(), 161146u);
  EXPECT_EQ(digest, 12272127662284296740ull);
}

TEST(WrapNotesTest, BreaksBeforeWordsAndHardBreaksLongRuns) {
  std::string words;
  const char* pool[] = {"alpha", "bravoes", "charlies", "deltas"};
  for (int i = 0; words.size() < 200; ++i) words += std::string(pool[i % 4]) + " ";
  // The loop stops at 203 characters, so this cuts the last word to "charli".
  words.resize(200);
  const auto lines = WrapNotes(words);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 80u);
    EXPECT_NE(l.back(), ' ');
    joined += l + " ";
  }
  // The blank at each break is dropped, so joining the lines with one blank restores the text; a
  // split word would show up as an extra blank.
  EXPECT_EQ(std::string(TrimRight(joined)), std::string(TrimRight(words)));  // no word split
  EXPECT_GE(lines.size(), 3u);

  const auto run = WrapNotes(std::string(170, 'x'));
  EXPECT_EQ(run, (std::vector<std::string>{std::string(80, 'x'), std::string(80, 'x'), std::string(10, 'x')}));
  // Two CR LF pairs in a row leave one empty line, and the blanks at the end are dropped.
  EXPECT_EQ(WrapNotes("a\r\n\r\nb\rc\nd   "), (std::vector<std::string>{"a", "", "b", "c", "d"}));
  // Either result is accepted for a text of blanks: no line at all or one empty line.
  EXPECT_TRUE(WrapNotes("   ").empty() || WrapNotes("   ") == std::vector<std::string>{""});
}

TEST_F(ListPrintTest, ChecksRunBeforeThePrinterStarts) {
  struct Case {
    const char* what;
    std::function<void(ListPrintOptions&, RecordList&)> change;
    std::string message_start;
  };
  const Case cases[] = {
      {"title size 2", [](auto& o, auto&) { o.title_points = 2; }, kInvalidFontSizes},
      {"list size 0", [](auto& o, auto&) { o.list_points = 0; }, kInvalidFontSizes},
      {"size 1e6", [](auto& o, auto&) { o.list_points = 1e6; }, "invalid font sizes.  must be no greater"},
      {"left margin past the page", [](auto& o, auto&) { o.left_margin = 9; }, "The margins leave no room"},
      {"top margin eats the page", [](auto& o, auto&) { o.top_margin = 5.4; }, "The margins leave no room"},
      {"no field",
       [](auto& o, auto&) {
         o.style = ListPrintStyle::MultiLine;
         o.fields = {};
       },
       kNothingToPrint},
      {"record past the count",
       [](auto& o, auto& l) {
         o.style = ListPrintStyle::MultiLine;
         l.assign({{"x", 1}, {"y", 8}});
       },
       "The list names record 8, but the library holds 7"},
  };
  for (const Case& c : cases) {
    // Each case changes fresh options and a copy of the list, so one fault is tested at a time and
    // list_ stays intact for the final print.
    ListPrintOptions o;
    RecordList list = list_;
    c.change(o, list);
    RecordingPrintSurface surface;
    Status s = PrintList(surface, list, lib_.library, settings_, o, progress_);
    EXPECT_FALSE(s) << c.what;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(s.message().rfind(c.message_start, 0), 0u) << c.what << ": " << s.message();
    // A refused print must not have opened a job on the surface.
    EXPECT_TRUE(surface.documents.empty() && !surface.open) << c.what;
  }
  options_.title_points = 3;  // exactly 3 is accepted
  EXPECT_TRUE(Print());
}

TEST_F(ListPrintTest, PrinterFailuresComeBackWithTheirReason) {
  surface_.fail_at_draw = 4;
  Status s = Print();
  // The surface's own reason must reach the caller word for word.
  EXPECT_EQ(s.message(), surface_.fail_draw);
  EXPECT_FALSE(surface_.open);  // the job is ended
  RecordingPrintSurface later;
  EXPECT_TRUE(PrintList(later, list_, lib_.library, settings_, options_, progress_));  // the next job starts afresh
}

}  // namespace
}  // namespace vantrel
