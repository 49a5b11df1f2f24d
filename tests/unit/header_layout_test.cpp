// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/header_layout.h"

#include <gtest/gtest.h>

#include "lists/record_list.h"

namespace vantrel {
namespace {

// Headers are numbered from 1, but column() and TotalWidth() count from 0. The total adds each
// width and its gap: 41 + 21 + 16 + 8 = 86.
TEST(HeaderLayout, DefaultHeaderOne) {
  Settings s;
  HeaderLayout h = HeaderLayout::Load(s, 1);
  EXPECT_EQ(h.PanelCaption(), "Edit Header # 1 of 7");
  struct Want {
    int code, width, gap;
  } want[8] = {{1, 40, 1}, {3, 20, 1}, {4, 15, 1}, {10, 8, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(h.column(j).code, want[j].code) << j;
    EXPECT_EQ(h.column(j).width, want[j].width) << j;
    EXPECT_EQ(h.column(j).gap, want[j].gap) << j;
  }
  EXPECT_EQ(h.GrandTotal(), 86);
  EXPECT_EQ(h.TotalWidth(0), 41);
  EXPECT_EQ(HeaderLayout::Load(s, 3).PanelCaption(), "Edit Header # 3 of 7");
}

TEST(HeaderLayout, FieldEntriesAndLimits) {
  Settings s;
  std::vector<std::string> e = HeaderLayout::FieldEntries(s);
  ASSERT_EQ(e.size(), 16u);
  EXPECT_EQ(e[0], "NOT IN USE");
  EXPECT_EQ(e[1], "Title");
  EXPECT_EQ(e[9], "Value $");
  EXPECT_EQ(e[14], "Personal Rating");
  EXPECT_EQ(e, (std::vector<std::string>{"NOT IN USE", "Title", "Artist(s)", "Media Type", "Catalog #", "Category",
                                         "Dated", "Location", "Qty in Set", "Value $", "On Loan?", "On Loan To",
                                         "Loaned On", "Times Loaned", "Personal Rating", "Rated"}));
  // A hidden field keeps its place in the list under the name of the unused entry. The position is
  // the field code, so removing the entry would shift the codes after it.
  s.HidePersonalRatingField = true;
  s.HideRatedField = true;
  e = HeaderLayout::FieldEntries(s);
  EXPECT_EQ(e[14], "NOT IN USE");
  EXPECT_EQ(e[15], "NOT IN USE");
  EXPECT_EQ(e[13], "Times Loaned");

  // Both tables are indexed by field code, with 0 for a column not in use. Where the two limits
  // are equal, as for code 4 at 15, the width is fixed.
  int mins[16] = {0, 15, 15, 10, 15, 10, 10, 10, 10, 10, 8, 10, 10, 12, 15, 5};
  int maxs[16] = {0, 50, 100, 20, 15, 30, 10, 20, 10, 10, 8, 30, 10, 12, 15, 5};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(HeaderLayout::MinWidth(c), mins[c]) << c;
    EXPECT_EQ(HeaderLayout::MaxWidth(c), maxs[c]) << c;
  }
  // Every limited width holds its header title, and the fixed ones match the lines.
  for (int c = 1; c < 16; ++c) {
    EXPECT_GE(HeaderLayout::MinWidth(c), static_cast<int>(ListFieldTitle(Settings(), c).size())) << c;
    EXPECT_EQ(ListColumnTextWidth(c, HeaderLayout::MinWidth(c)), HeaderLayout::MinWidth(c)) << c;
  }
}

// A newly chosen field starts at its smallest width with one trailing space, whatever the column
// held before. Times Loaned therefore adds 12 + 1 to the total of 86.
TEST(HeaderLayout, ChoosingAFieldResetsWidthAndSpaces) {
  Settings s;
  HeaderLayout h = HeaderLayout::Load(s, 1);
  h.ChooseField(4, 13, s);  // Times Loaned in column 5
  EXPECT_EQ(h.column(4).code, 13);
  EXPECT_EQ(h.column(4).width, 12);
  EXPECT_EQ(h.column(4).gap, 1);
  EXPECT_EQ(h.GrandTotal(), 86 + 13);

  h.ChooseField(0, 0, s);
  EXPECT_EQ(h.column(0).code, 0);
  EXPECT_EQ(h.column(0).width, 0);
  EXPECT_EQ(h.column(0).gap, 0);

  // Column 8 has no trailing spaces: its total is the width alone.
  h.ChooseField(7, 2, s);
  EXPECT_EQ(h.column(7).width, 15);
  EXPECT_EQ(h.TotalWidth(7), 15);

  s.HidePersonalRatingField = true;
  // Choosing a field that the settings hide has the same effect as choosing code 0.
  h.ChooseField(5, 14, s);
  EXPECT_EQ(h.column(5).code, 0);
  EXPECT_EQ(h.column(5).gap, 0);
}

// Each press moves by one, and the loops press more often than the range needs, so the extra
// presses must do nothing. Going from 50 down to 15 takes 35 of the 60.
TEST(HeaderLayout, WidthAndSpaceButtons) {
  Settings s;
  HeaderLayout h = HeaderLayout::Load(s, 1);
  // Catalog # is fixed at 15.
  h.IncreaseWidth(2);
  h.DecreaseWidth(2);
  EXPECT_EQ(h.column(2).width, 15);
  // Title: 40 up to 50, then no further.
  for (int i = 0; i < 20; ++i) h.IncreaseWidth(0);
  EXPECT_EQ(h.column(0).width, 50);
  for (int i = 0; i < 60; ++i) h.DecreaseWidth(0);
  EXPECT_EQ(h.column(0).width, 15);
  // Trailing spaces: 0 up to 11.
  for (int i = 0; i < 20; ++i) h.IncreaseTrailing(0);
  EXPECT_EQ(h.column(0).gap, 11);
  for (int i = 0; i < 20; ++i) h.DecreaseTrailing(0);
  EXPECT_EQ(h.column(0).gap, 0);
  EXPECT_EQ(h.TotalWidth(0), 15);
  // Columns not in use do not move.
  h.IncreaseWidth(5);
  h.IncreaseTrailing(5);
  EXPECT_EQ(h.column(5).width, 0);
  EXPECT_EQ(h.column(5).gap, 0);
}

// Loading keeps stored values as they are, even outside the limits. A width already past its limit
// is not stopped there, so 60 grows to 61 and 3 shrinks to 0, where the fourth press has no
// effect.
TEST(HeaderLayout, StoredWidthOutsideTheLimits) {
  Settings s;
  s.ListColumnWidth.set(1, 1, 60);  // title above its MAX of 50
  s.ListColumnWidth.set(1, 2, 3);   // media type below its MIN of 10
  s.ListColumnGap.set(1, 2, 14);
  HeaderLayout h = HeaderLayout::Load(s, 1);
  EXPECT_EQ(h.column(0).width, 60);
  h.IncreaseWidth(0);
  EXPECT_EQ(h.column(0).width, 61);
  h.DecreaseWidth(1);
  h.DecreaseWidth(1);
  h.DecreaseWidth(1);
  h.DecreaseWidth(1);
  EXPECT_EQ(h.column(1).width, 0);  // never below nothing
  // Trailing spaces behave differently from widths: 14 is above the top of 11, so it cannot grow,
  // but it can still step down to 13.
  h.IncreaseTrailing(1);
  EXPECT_EQ(h.column(1).gap, 14);
  h.DecreaseTrailing(1);
  EXPECT_EQ(h.column(1).gap, 13);
  // Choosing the field again brings the width back within the limits, at the minimum of 15.
  h.ChooseField(0, 1, s);
  EXPECT_EQ(h.column(0).width, 15);
}

// The layout counts columns from 0 and the settings from 1, so column 7 here is stored as 8.
// Choosing a field normally sets one trailing space, but the 5 stored for column 8 must survive
// the save.
TEST(HeaderLayout, SaveWritesOnlyThisHeaderAndKeepsColumnEightsGap) {
  Settings s;
  s.ListColumnGap.set(2, 8, 5);
  // The copy is taken after the gap is set and before anything is saved, so it can serve as the
  // reference for the other six headers.
  const Settings before = s;
  HeaderLayout h = HeaderLayout::Load(s, 2);
  h.ChooseField(7, 15, s);
  h.ChooseField(2, 6, s);
  h.SaveTo(s);
  EXPECT_EQ(s.ListFieldCode.get(2, 8), 15);
  EXPECT_EQ(s.ListColumnWidth.get(2, 8), 5);
  EXPECT_EQ(s.ListColumnGap.get(2, 8), 5);
  EXPECT_EQ(s.ListFieldCode.get(2, 3), 6);
  EXPECT_EQ(s.ListColumnWidth.get(2, 3), 10);
  EXPECT_EQ(s.ListColumnGap.get(2, 3), 1);
  // All three tables are compared for every column of the other headers, so a save that used a
  // wrong header number would be noticed.
  for (int hdr = 1; hdr <= 7; ++hdr) {
    if (hdr == 2) continue;
    for (int j = 1; j <= 8; ++j) {
      EXPECT_EQ(s.ListFieldCode.get(hdr, j), before.ListFieldCode.get(hdr, j));
      EXPECT_EQ(s.ListColumnWidth.get(hdr, j), before.ListColumnWidth.get(hdr, j));
      EXPECT_EQ(s.ListColumnGap.get(hdr, j), before.ListColumnGap.get(hdr, j));
    }
  }
  // Loading what was saved gives the same layout back.
  HeaderLayout again = HeaderLayout::Load(s, 2);
  // Only codes and widths are compared after reloading; the saved gaps of the two changed columns
  // were checked in the settings above.
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(again.column(j).code, h.column(j).code);
    EXPECT_EQ(again.column(j).width, h.column(j).width);
  }
}

}  // namespace
}  // namespace vantrel
