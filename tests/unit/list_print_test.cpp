#include "lists/list_print.h"

#include <gtest/gtest.h>

#include "support/recording_print_surface.h"
#include "support/recording_progress.h"
#include "unit/list_fixture.h"

namespace vantrel {
namespace {

using testing::Item;
using testing::ListLibrary;
using testing::RecordingPrintSurface;
using testing::RecordingProgress;

const std::string kRule(80, '_');

class ListPrintTest : public ::testing::Test {
 protected:
  ListPrintTest() : lib_({Item("One"), Item("Two"), Item("Three"), Item("Four"), Item("Five"), Item("Six"), Item("Seven")}) {
    std::vector<ListEntry> entries;
    for (int32_t n = 1; n <= 7; ++n) entries.push_back({"line " + std::to_string(n), n});
    list_.assign(entries);
  }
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
  std::vector<std::string> expected = {"Media List", "", header, std::string(header.size(), '_'), ""};
  for (int n = 1; n <= 7; ++n) expected.push_back("line " + std::to_string(n));
  EXPECT_EQ(surface_.lines(), expected);
  EXPECT_EQ(header.size(), 86u);
  const auto& texts = surface_.documents[0][0].texts;
  EXPECT_EQ(texts[0].font, (PrintFont{"Arial", 18, true}));
  EXPECT_TRUE(texts[1].font.bold);   // the header
  EXPECT_FALSE(texts.back().font.bold);
  EXPECT_EQ(progress_.captions, std::vector<std::string>{"Printing..."});
  EXPECT_EQ(progress_.ends, 1);
}

TEST_F(ListPrintTest, MultiLinePageBreaksAfterEveryKRecords) {
  options_.style = ListPrintStyle::MultiLine;
  options_.page_breaks = true;
  ASSERT_TRUE(Print());
  ASSERT_EQ(surface_.documents[0].size(), 3u);  // breaks after records 3 and 6, none after 7
  auto block = [](const char* title) { return std::vector<std::string>{std::string("TITLE:  ") + title, kRule}; };
  std::vector<std::string> first = {"Media List", "", "Page  1", kRule, ""};
  for (const char* t : {"One", "Two", "Three"}) for (auto& l : block(t)) first.push_back(l);
  EXPECT_EQ(surface_.lines(1), first);
  std::vector<std::string> third = {"Page  3", kRule, "", "TITLE:  Seven", kRule};
  EXPECT_EQ(surface_.lines(3), third);
  EXPECT_EQ(surface_.lines(2)[0], "Page  2");
}

TEST_F(ListPrintTest, MultiLineFieldsLabelsAndNumbers) {
  ItemRecord r = Item("Kind of Blue", "Miles Davis");
  r.Qty_in_Set = 2;
  r.Value = 12.5;
  r.Notes.set("First line\r\nsecond\rthird\nfourth");
  lib_.Write({r});
  list_.assign({{"x", 1}});
  options_.style = ListPrintStyle::MultiLine;
  options_.fields = {};
  for (int i : {0, 1, 9, 12, 16}) options_.fields[i] = true;
  ASSERT_TRUE(Print());
  const std::vector<std::string> expected = {"Media List", "", "TITLE:  Kind of Blue", "ARTIST(S):  Miles Davis",
                                             "QUANTITY IN SET:   2", "VALUE $:   12.5", "NOTES: ", "First line",
                                             "second", "third", "fourth", kRule};
  EXPECT_EQ(surface_.lines(), expected);
}

TEST(WrapNotesTest, BreaksBeforeWordsAndHardBreaksLongRuns) {
  std::string words;
  const char* pool[] = {"alpha", "bravoes", "charlies", "deltas"};
  for (int i = 0; words.size() < 200; ++i) words += std::string(pool[i % 4]) + " ";
  words.resize(200);
  const auto lines = WrapNotes(words);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 80u);
    EXPECT_NE(l.back(), ' ');
    joined += l + " ";
  }
  EXPECT_EQ(std::string(TrimRight(joined)), std::string(TrimRight(words)));  // no word split
  EXPECT_GE(lines.size(), 3u);

  const auto run = WrapNotes(std::string(170, 'x'));
  EXPECT_EQ(run, (std::vector<std::string>{std::string(80, 'x'), std::string(80, 'x'), std::string(10, 'x')}));
  EXPECT_EQ(WrapNotes("a\r\n\r\nb\rc\nd   "), (std::vector<std::string>{"a", "", "b", "c", "d"}));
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
      {"no field", [](auto& o, auto&) { o.style = ListPrintStyle::MultiLine; o.fields = {}; }, kNothingToPrint},
      {"record past the count",
       [](auto& o, auto& l) { o.style = ListPrintStyle::MultiLine; l.assign({{"x", 1}, {"y", 8}}); },
       "The list names record 8, but the library holds 7"},
  };
  for (const Case& c : cases) {
    ListPrintOptions o;
    RecordList list = list_;
    c.change(o, list);
    RecordingPrintSurface surface;
    Status s = PrintList(surface, list, lib_.library, settings_, o, progress_);
    EXPECT_FALSE(s) << c.what;
    EXPECT_EQ(s.message().rfind(c.message_start, 0), 0u) << c.what << ": " << s.message();
    EXPECT_TRUE(surface.documents.empty() && !surface.open) << c.what;
  }
  options_.title_points = 3;  // exactly 3 is accepted
  EXPECT_TRUE(Print());
}

TEST_F(ListPrintTest, PrinterFailuresComeBackWithTheirReason) {
  surface_.fail_at_draw = 4;
  Status s = Print();
  EXPECT_EQ(s.message(), surface_.fail_draw);
  EXPECT_FALSE(surface_.open);  // the job is ended
  RecordingPrintSurface later;
  EXPECT_TRUE(PrintList(later, list_, lib_.library, settings_, options_, progress_));  // the next job starts afresh
}

}  // namespace
}  // namespace vantrel
