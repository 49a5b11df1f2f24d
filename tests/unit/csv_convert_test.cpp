// SPDX-License-Identifier: GPL-3.0-or-later
// IMPORT from ASCII (comma delimited), one record at a time: how a field's text
// is decoded, how the match list is read, and how the matches fill a record.
// (What the import leaves in the library: csv_import_test.)
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/ansi_text.h"
#include "csv_export_columns.h"
#include "exchange/csv_import.h"
#include "exchange/import_common.h"

namespace vantrel {
namespace {

using testing::EveryFieldInExportOrder;

// Follows a comma delimited import step by step without a library: decoding a field's bytes,
// naming the fields that can be filled, parsing a match list such as 1=TITLE, and filling an
// ItemRecord from the matches. The helper Converted joins the reader and the conversion, starting
// from a blank record, so a test gives little more than the bytes and the matches. Those matches
// are written directly or come from EveryFieldInExportOrder, which keeps the conversion tests
// independent of the parser. Settings enter into the naming and parsing steps, because the title's
// caption can be changed.
TEST(AnsiText, UnmappableCharactersBecomeQuestionMarksAndAreCounted) {
  struct Case {
    const char* what;
    std::string in;
    CsvEncoding encoding;
    std::string out;
    // A C1 control is kept where the code page leaves that byte undefined: U+0081 maps back to 81,
    // but byte 80 is the euro sign, so U+0080 has no place and is counted. Malformed bytes count
    // singly, a whole emoji once.
    int32_t unmappable;
  } cases[] = {
      {"Latin-1 letters", "caf\xC3\xA9 \xC3\xBF", CsvEncoding::Utf8, "caf\xE9 \xFF", 0},
      {"the 0x80 block", "\xE2\x82\xAC \xC5\x93 \xE2\x80\x9C", CsvEncoding::Utf8, "\x80 \x9C \x93", 0},
      {"undefined bytes travel as C1 controls", "\xC2\x81\xC2\x9D", CsvEncoding::Utf8, "\x81\x9D", 0},
      {"a CJK character and an emoji",
       "a\xE4\xB8\xAD"
       "b\xF0\x9F\x98\x80",
       CsvEncoding::Utf8, "a?b?", 2},
      {"a C1 control the code page has a letter for", "\xC2\x80", CsvEncoding::Utf8, "?", 1},
      {"malformed bytes one by one", "\xE9\xC0\xAF", CsvEncoding::Utf8, "???", 3},
      {"Windows-1252 is taken as it stands", "caf\xE9\x80", CsvEncoding::Windows1252, "caf\xE9\x80", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t n = 0;
    EXPECT_EQ(AnsiText(c.in, c.encoding, &n), c.out);
    EXPECT_EQ(n, c.unmappable);
  }
}

TEST(CsvTargets, TheListAndTheCommandLineNames) {
  Settings settings;
  std::vector<std::string> captions;
  for (const CsvTargetItem& i : CsvTargetItems(settings)) captions.push_back(i.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"TITLE", "ARTIST(S)", "MEDIA TYPE", "QUANTITY IN SET", "CATEGORY",
                                                "CATALOG NUMBER", "LOCATION", "INDUSTRY RATING", "PERSONAL RATING",
                                                "DATED", "VALUE", "NOTES"}));
  // The title's entry is the user's caption, trimmed and upper-cased. It replaces the default
  // name, so "title" no longer finds a target, while "album" does because the lookup ignores case.
  settings.TitleCaption.set("  Album ");
  EXPECT_EQ(CsvTargetItems(settings)[0].caption, "ALBUM");
  EXPECT_EQ(CsvTargetNamed(settings, "album"), CsvTarget::Title);
  EXPECT_EQ(CsvTargetNamed(settings, "title"), std::nullopt);
  EXPECT_EQ(CsvMatchEntry(3, "CATEGORY"), " 3 > CATEGORY");
  EXPECT_EQ(CsvFieldEntry(12, "Comedy"), " 12 > Comedy");
}

TEST(ParseCsvMatches, TakesNumberFieldPairs) {
  Settings settings;
  struct Case {
    const char* text;
    // Pairs keep the order in which they are written, 5 before 3 in the first case, since that
    // order later decides how NOTES is put together.
    std::vector<std::pair<int32_t, CsvTarget>> matches;
    const char* error;
  } cases[] = {
      {"1=TITLE, 2=artist(s) ,5=NOTES,3=notes",
       {{1, CsvTarget::Title}, {2, CsvTarget::Artist}, {5, CsvTarget::Notes}, {3, CsvTarget::Notes}},
       ""},
      {"4=Personal Rating", {{4, CsvTarget::PersonalRating}}, ""},
      {"", {}, "Need Matches"},
      {"1TITLE", {}, "The match \"1TITLE\" is not of the form NUMBER=FIELD."},
      {"x=TITLE", {}, "The match \"x=TITLE\" is not of the form NUMBER=FIELD."},
      {"1=NAME",
       {},
       "\"NAME\" is not a field an import can fill; the fields are TITLE, ARTIST(S), MEDIA TYPE, "
       "QUANTITY IN SET, CATEGORY, CATALOG NUMBER, LOCATION, INDUSTRY RATING, PERSONAL RATING, "
       "DATED, VALUE, NOTES."},
      {"6=TITLE", {}, "Data field 6 is not in the file: its lines hold 5 fields."},
      {"0=TITLE", {}, "Data field 0 is not in the file: its lines hold 5 fields."},
      {"1=TITLE,1=NOTES", {}, "Data field 1 is matched twice."},
      {"1=VALUE,2=VALUE", {}, "VALUE is matched twice; only NOTES may take more than one data field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The 5 is the number of fields on the file's lines and the upper bound for a match, with 1 as
    // the lower.
    Result<std::vector<CsvMatch>> r = ParseCsvMatches(c.text, settings, 5);
    EXPECT_EQ(r.status.message(), c.error);
    std::vector<std::pair<int32_t, CsvTarget>> got;
    for (const CsvMatch& m : r.outcome) got.emplace_back(m.data_field, m.target);
    // After an error the message alone is compared; what the outcome holds then is left open.
    if (r.status) {
      EXPECT_EQ(got, c.matches);
    }
  }
}

// Record `index` (0-based) of the bytes, converted with the matches.
ItemRecord Converted(const std::string& bytes, std::vector<CsvMatch> matches, CsvImportCount* count = nullptr,
                     CsvEncoding encoding = CsvEncoding::Windows1252, int index = 0) {
  CsvMemorySource source(bytes);
  CsvReader reader(source, encoding);
  // Reads index + 1 records, so index 1 leaves the reader on the second; ConvertCsvRecord then
  // takes the fields of the record read last.
  for (int i = 0; i <= index; ++i) {
    Result<bool> next = reader.Next();
    EXPECT_TRUE(next.status && next.outcome) << next.status.message();
  }
  CsvImportCount local;
  ItemRecord out;
  ConvertCsvRecord(reader, matches, encoding, ItemRecord::Blank(), out, count ? *count : local);
  return out;
}

TEST(ConvertCsvRecord, RoutesEachMatchToItsOwnField) {
  using T = CsvTarget;
  // A different value in every column makes any swap of two targets show.
  const ItemRecord all =
      Converted(R"(" 8","T","A","PG","CD","C-1"," 3.5"," 2","1995","Shelf","Jazz","N")", EveryFieldInExportOrder());
  EXPECT_EQ(all.Personal_Rating, 8);
  EXPECT_EQ(all.Title.trimmed(), "T");
  EXPECT_EQ(all.Artist.trimmed(), "A");
  EXPECT_EQ(all.Rated.trimmed(), "PG");
  EXPECT_EQ(all.Media_Type.trimmed(), "CD");
  EXPECT_EQ(all.Catalog_Number.trimmed(), "C-1");
  EXPECT_EQ(all.Value, 3.5);
  EXPECT_EQ(all.Qty_in_Set, 2);
  EXPECT_EQ(all.Dated.trimmed(), "1995");
  EXPECT_EQ(all.Location.trimmed(), "Shelf");
  EXPECT_EQ(all.Category.trimmed(), "Jazz");
  EXPECT_EQ(all.Notes.trimmed_right(), "N");
  EXPECT_TRUE(all.On_Loan_To.blank());

  // Unmatched fields keep the blank record's values.
  const ItemRecord one = Converted("x,y", {{2, T::Title}});
  // Comparing whole records catches a change in any field, not just the title.
  EXPECT_EQ(one, [] {
    ItemRecord r = ItemRecord::Blank();
    r.Title.set("y");
    return r;
  }());

  // A title caption that ends like another item's name fills only its own field.
  Settings settings;
  // "Type" is also the end of MEDIA TYPE, as "Rating" below is of both rating names. The match
  // holds a CsvTarget rather than a name, so the caption has no say in which field is filled.
  settings.TitleCaption.set("Type");
  ASSERT_EQ(CsvTargetNamed(settings, "MEDIA TYPE"), T::MediaType);
  const ItemRecord typed = Converted("CD,x", {{1, T::MediaType}});
  EXPECT_EQ(typed.Media_Type.trimmed(), "CD");
  EXPECT_TRUE(typed.Title.blank());
  settings.TitleCaption.set("Rating");
  const ItemRecord rated = Converted("7,x", {{1, T::PersonalRating}});
  EXPECT_EQ(rated.Personal_Rating, 7);
  EXPECT_TRUE(rated.Title.blank());
}

TEST(ConvertCsvRecord, NotesLineBreaksAndWidths) {
  using T = CsvTarget;
  {
    SCOPED_TRACE("two data fields to NOTES in match order, CR LF between them");
    const ItemRecord r = Converted("first,second", {{2, T::Notes}, {1, T::Notes}});
    EXPECT_EQ(r.Notes.trimmed_right(), "second\r\nfirst");
  }
  {
    SCOPED_TRACE("a quoted break stays in NOTES and is a blank elsewhere");
    // A lone LF is written to NOTES as CR LF, and in the title CR LF becomes one blank, not two.
    const ItemRecord r = Converted("\"l1\nl2\",\"t1\r\nt2\"", {{1, T::Notes}, {2, T::Title}});
    EXPECT_EQ(r.Notes.trimmed_right(), "l1\r\nl2");
    EXPECT_EQ(r.Title.trimmed_right(), "t1 t2");
  }
  {
    SCOPED_TRACE("texts cut to their field's width");
    // The widths are 50 for the title, 1000 for NOTES and 5 for the industry rating, so ABCDEFG
    // leaves ABCDE.
    const ItemRecord r = Converted(std::string(60, 't') + "," + std::string(1200, 'n') + "," + "ABCDEFG",
                                   {{1, T::Title}, {2, T::Notes}, {3, T::IndustryRating}});
    EXPECT_EQ(r.Title.stored(), std::string(50, 't'));
    EXPECT_EQ(r.Notes.stored(), std::string(1000, 'n'));
    EXPECT_EQ(r.Rated.stored(), "ABCDE");
  }
  {
    SCOPED_TRACE("a short ragged record leaves the missing field empty");
    // Index 1 picks the second line, which has one field where the matches ask for two.
    const ItemRecord out = Converted("a,b\nc", {{1, T::Title}, {2, T::Artist}}, nullptr, CsvEncoding::Windows1252, 1);
    EXPECT_EQ(out.Title.trimmed(), "c");
    EXPECT_TRUE(out.Artist.blank());
  }
  {
    SCOPED_TRACE("decoded as UTF-8, the unmappable counted");
    CsvImportCount count;
    const ItemRecord r = Converted("caf\xC3\xA9 \xE4\xB8\xAD,x", {{1, T::Title}}, &count, CsvEncoding::Utf8);
    EXPECT_EQ(r.Title.trimmed(), "caf\xE9 ?");
    EXPECT_EQ(count.unmappable, 1);
  }
}

// Blanks anywhere in a number are left out ("1 2 3" is 123); the first other
// character ends it. A number beyond what its field holds is stored as the
// nearest it can hold and counted, a rating or quantity as well as a value.
TEST(ConvertCsvRecord, NumbersTakeTheLeadingNumberRoundedAndLimited) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    const char* field;
    // Rating and quantity share one expected number, rounded half to even: 7.5 gives 8 and 6.5
    // gives 6.
    int16_t whole;
    double value;
    // 99999 is too large for the two 16-bit fields but fits the value, which makes 2; 1e400 is too
    // large for all three. Rounding comes first and does not count as limiting: 32767.4 is stored
    // as 32767 with a count of 0.
    int limited;  // of the three fields (rating, quantity, value)
  } cases[] = {
      {" 7", 7, 7, 0},
      {"7.5", 8, 7.5, 0},
      {"6.5", 6, 6.5, 0},
      {"-2.5", -2, -2.5, 0},
      {"12.5 dollars", 12, 12.5, 0},
      {"$5", 0, 0, 0},
      {"1e3", 1000, 1000, 0},
      {"32767.4", 32767, 32767.4, 0},
      {"99999", 32767, 99999, 2},
      {"-40000", -32768, -40000, 2},
      {"1 2 3", 123, 123, 0},
      {"2 666", 2666, 2666, 0},
      {" - 5", -5, -5, 0},
      {"1 . 5", 2, 1.5, 0},
      {"1 e 3", 1000, 1000, 0},
      {"12 abc 3", 12, 12, 0},
      {"1,5", 1, 1, 0},
      {"1e400", 32767, max, 3},
      {"-1E+400", -32768, -max, 3},
      {"1.79769313486232E+308", 32767, max, 3},
      {"1.79769313486231E+308", 32767, 1.79769313486231e308, 2},
      {"1e-400", 0, 0, 0},
      {"0e99999", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CsvImportCount count;
    // The quotes keep 1,5 together as one field; unquoted, its comma would split the line and
    // shift the later matches.
    const std::string line = std::string("\"") + c.field + "\",\"" + c.field + "\",\"" + c.field + "\"";
    const ItemRecord r =
        Converted(line, {{1, CsvTarget::PersonalRating}, {2, CsvTarget::Quantity}, {3, CsvTarget::Value}}, &count);
    EXPECT_EQ(r.Personal_Rating, c.whole);
    EXPECT_EQ(r.Qty_in_Set, c.whole);
    EXPECT_EQ(r.Value, c.value);
    EXPECT_EQ(count.limited, c.limited);
  }
}

}  // namespace
}  // namespace vantrel
