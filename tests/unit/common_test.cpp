// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ansi_text.h"
#include "common/loan_date.h"
#include "common/number_text.h"
#include "support/missing_code_page.h"
#include "support/recording_progress.h"

namespace vantrel {
namespace {

// Pins down the shared text and number helpers by exact output: doubles and integers to text, text
// back to numbers, rounding to 16 and 32 bits, the conversions among Windows-1252, UTF-8 and
// UTF-16, percent progress and the loan date. Tables of input and expected result carry much of
// this, while the double formatter is also compared with a slower digit search over thousands of
// generated values. Some tests create a scoped object that takes the code page away or ends the
// progress run, so where its block closes matters to the checks that follow.
TEST(NumberTextTest, DoublesInShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  // A blank takes the place of the minus sign before zero and positive numbers, and no zero is
  // written before the point. The rows sit on both sides of two switches: 1e14 is written out
  // while 1e15 takes an exponent, and .0001 stays plain while 0.00001 becomes 1E-05. The sum 0.1 +
  // 0.2 gives .3 because digits past the fifteenth are rounded off.
  const Case cases[] = {
      {0.5, " .5"},
      {-0.5, "-.5"},
      {12.5, " 12.5"},
      {0, " 0"},
      {100, " 100"},
      {1e14, " 100000000000000"},
      {123456789012345.0, " 123456789012345"},
      {1e15, " 1E+15"},
      {1e20, " 1E+20"},
      {123456789012345678.0, " 1.23456789012346E+17"},
      {0.1 + 0.2, " .3"},
      {0.0001, " .0001"},
      {-0.00012, "-.00012"},
      {0.00001, " 1E-05"},
      {2.5e-7, " 2.5E-07"},
      {1.5e300, " 1.5E+300"},
      {5.2, " 5.2"},
      {-350, "-350"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  EXPECT_EQ(PlainNumberText(12.5), "12.5");
  EXPECT_EQ(PlainNumberText(-0.5), "-.5");
}

// The text as the search over 1..15 digits gives it: the value rounded to 15
// digits, then the fewest digits that round back to that.
std::string SearchedNumberText(double value) {
  if (value == 0 || std::isnan(value)) return "0";
  if (std::isinf(value)) return value < 0 ? "-1E+308" : "1E+308";
  // from_chars reports a value outside the double range as an error, which becomes 0 here. Zero is
  // free to mean failure because a zero value has already returned above.
  auto parse = [](const char* first, const char* last) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    return ec == std::errc() ? v : 0.0;
  };
  char buf[64];
  char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
  const double target = parse(buf, end);
  if (target == 0) return {};  // the rounding leaves the range (the test above)
  // 0.1 + 0.2 first gives 3.00000000000000e-01 as the target, and one digit, 3e-01, already parses
  // to the same double. At 15 digits the text is the one the target came from, so a match is found
  // there at the latest.
  for (int digits = 1; digits <= 15; ++digits) {
    end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1).ptr;
    if (parse(buf, end) == target) break;
  }
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  std::string out = sci[0] == '-' ? "-" : "";
  if (sci[0] == '-') sci.remove_prefix(1);
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exp = std::stoi(std::string(sci.substr(e + 1)));
  // The exponent belongs to the first digit, so plain notation covers -4 to 14, at most 15 digits
  // before the point.
  if (exp < -4 || exp >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + eb;
  }
  if (exp >= 0) {
    // With digits 125 and exponent 1, two digits go before the point: 12.5. With digits 1 and
    // exponent 2, three are needed, so two zeros are appended: 100.
    const auto int_len = static_cast<size_t>(exp) + 1;
    if (digits.size() <= int_len) return out + digits + std::string(int_len - digits.size(), '0');
    return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
  }
  return out + "." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
}

// Decimals of 1 to 17 digits over the whole exponent range, their neighbouring
// doubles, powers of two and of ten (where the rounding interval is lopsided),
// random bit patterns, the extremes and subnormals: the same text as the search.
TEST(NumberTextTest, SameTextAsTheDigitSearch) {
  std::vector<double> values = {std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                4.9406564584124654e-320,
                                2.2250738585072009e-308,
                                1.79769313486231e308,
                                9.99999999999999e307};
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) values.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  // Xorshift generator: the fixed start gives the same sequence on every run, so a failure can be
  // repeated. A zero seed would stay zero for ever.
  auto next = [&seed] { return seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17; };
  for (int i = 0; i < 15000; ++i) {
    std::string decimal = std::to_string(next() % 100000000000000000ull);
    decimal.resize(1 + next() % 17);
    // The exponents run from -310 to 309, so some decimals overflow to infinity;
    // SearchedNumberText expects 1E+308 for that.
    const double v =
        std::strtod((decimal + "e" + std::to_string(static_cast<int>(next() % 620) - 310)).c_str(), nullptr);
    values.push_back(v);
    uint64_t bits = next();
    double random;
    std::memcpy(&random, &bits, sizeof random);
    values.push_back(random);
  }
  // The count is taken before the loop because the body appends to the same vector; testing
  // against the growing size would never end.
  for (size_t i = 0, n = values.size(); i < n; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], HUGE_VAL));
  }
  for (double v : values)
    for (double signed_v : {v, -v}) {
      if (std::isnan(signed_v)) continue;
      const std::string searched = SearchedNumberText(signed_v);
      // An empty text marks a value whose 15-digit rounding overflows, where the search has no
      // answer.
      if (searched.empty()) continue;
      ASSERT_EQ(PlainNumberText(signed_v), searched) << std::hexfloat << signed_v;
    }
}

// Near the top of the range the 15-digit rounding can carry past the largest
// double ("1.79769313486232E+308" is no number a reader takes back): those
// values take the largest 15 digits that stay in range.
TEST(NumberTextTest, TheLargestDoublesWriteATextThatReadsBack) {
  const double max = std::numeric_limits<double>::max();
  // The largest double is about 1.7976931348623157E+308; its 15-digit rounding ends in 232 and
  // lies above it, so the text must end in 231.
  EXPECT_EQ(NumberText(max), " 1.79769313486231E+308");
  EXPECT_EQ(NumberText(-max), "-1.79769313486231E+308");
  double v = max;
  for (int i = 0; i < 8; ++i, v = std::nextafter(v, 0.0))
    for (double signed_v : {v, -v}) {
      const std::string text = PlainNumberText(signed_v);
      double back = 0;
      // from_chars accepts no leading blank, hence PlainNumberText rather than NumberText. The end
      // pointer must reach the end of the text, or a part was left unread.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(ec, std::errc()) << text;
      EXPECT_EQ(end, text.data() + text.size()) << text;
      EXPECT_LE(std::fabs(back), std::fabs(signed_v)) << text;
      EXPECT_LT(std::fabs(signed_v - back), 1e-14 * std::fabs(signed_v)) << text;
    }
  // Below the carry the rounding stays as it was.
  EXPECT_EQ(NumberText(1.79769313486231e308), " 1.79769313486231E+308");
  EXPECT_EQ(NumberText(1.7976931348623e308), " 1.7976931348623E+308");
}

TEST(NumberTextTest, Integers) {
  EXPECT_EQ(NumberText(int64_t{0}), " 0");
  EXPECT_EQ(NumberText(int64_t{42}), " 42");
  EXPECT_EQ(NumberText(int64_t{-7}), "-7");
  EXPECT_EQ(NumberText(int64_t{123456789012345678}), " 123456789012345678");
  EXPECT_EQ(NumberText(int64_t{std::numeric_limits<int32_t>::min()}), "-2147483648");
}

TEST(NumericValueTest, NumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // What cannot continue the number is left unread: 1e gives 1 since no exponent digits follow,
  // and 1.2.3 gives 1.2. A blank after the sign leaves no number and gives 0, as does 1e400, which
  // is out of range.
  const Case cases[] = {
      {"12abc", 12},  {"2.6", 2.6},  {"  -3.5e2x", -350}, {"", 0},         {"abc", 0},   {".5", 0.5},
      {"1e", 1},      {"+", 0},      {"+3", 3},           {"-.25", -0.25}, {"5.", 5},    {"1E+2", 100},
      {"1e-2", 0.01}, {"4.1 ", 4.1}, {"- 3", 0},          {"1.2.3", 1.2},  {"1e400", 0}, {"\t7", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(NumericValue(std::string_view("5.0\0\0", 5)), 5.0);
  EXPECT_EQ(NumericValue(std::string_view("\0\0\0\0\0", 5)), 0.0);
}

// The imports' reading: blanks anywhere are left out, the first other
// character ends the number, and a number beyond a double is limited and told.
TEST(NumericValueTest, LeadingNumberLeavesOutBlanksAndLimits) {
  const double max = std::numeric_limits<double>::max();
  struct Case {
    const char* text;
    double value;
    bool beyond;
  };
  // The size of the value decides, not the exponent alone: 123456789e301 is about 1.23E+309 and so
  // beyond, while 0.0e99999 is plain zero. Values too small for a double become 0 without setting
  // the flag. D is read as an exponent letter, so 1D3 is 1000.
  const Case cases[] = {
      {"1 2 3", 123, false},
      {"2 666", 2666, false},
      {" - 3", -3, false},
      {"1 2,3", 12, false},
      {"1 . 2 5", 1.25, false},
      {"1D3", 1000, false},
      {"abc 5", 0, false},
      {"", 0, false},
      {"$ 5", 0, false},
      {"1e400", max, true},
      {"-1 e 400", -max, true},
      {"123456789e301", max, true},
      {"1e+0400", max, true},
      {"1e99999999999999999999", max, true},
      {"1e-400", 0, false},
      {"-.00001e-320", 0, false},
      {"1e-99999999999999999999", 0, false},
      {"0.0e99999", 0, false},
      {"1.79769313486231E+308", 1.79769313486231e308, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected answer makes the check fail if LeadingNumber
    // leaves the flag unwritten.
    bool beyond = !c.beyond;
    EXPECT_EQ(LeadingNumber(c.text, &beyond), c.value) << '"' << c.text << '"';
    EXPECT_EQ(beyond, c.beyond) << '"' << c.text << '"';
  }
  // The shared reading keeps its rule: only leading blanks are skipped.
  EXPECT_EQ(NumericValue("1 2 3"), 1);
}

// A number box's text is one number or nothing; what a user might type for a
// price or a count in words is no number at all.
TEST(NumericValueTest, WholeTextMustBeOneNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // An empty or blank text counts as 0, which is different from {}, the refusal. This is stricter
  // than the two readings above: "1 0" is refused though LeadingNumber leaves out such blanks, and
  // 1e400 is refused instead of becoming 0 or the largest double.
  const Case cases[] = {
      {"", 0.0},       {"   ", 0.0},   {" 12.5 ", 12.5}, {"-3", -3.0},      {"+.5", 0.5},
      {"1e3", 1000.0}, {"\t7\t", 7.0}, {"10", 10.0},     {"$1,200.00", {}}, {"1,200.00", {}},
      {"12.5abc", {}}, {"two", {}},    {"ten", {}},      {"1 0", {}},       {"-", {}},
      {".", {}},       {"1e400", {}},  {"12$", {}},      {"1.2.3", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumericValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(RoundingTest, HalfGoesToEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4), 2);
  EXPECT_EQ(RoundHalfEven(-2.6), -3);
}

// One flag serves all the calls, so the false checks after true ones show that it is written on
// success as well. Rounding comes before the limit test: 32767.4 becomes 32767 and fits. NaN has
// no nearest limit and gives 0 with the flag set.
TEST(RoundingTest, SixteenAndThirtyTwoBitLimits) {
  bool out = false;
  EXPECT_EQ(ToInt16(40000, &out), 32767);
  EXPECT_TRUE(out);
  EXPECT_EQ(ToInt16(-40000, &out), -32768);
  EXPECT_TRUE(out);
  EXPECT_EQ(ToInt16(32767.4, &out), 32767);
  EXPECT_FALSE(out);
  EXPECT_EQ(ToInt16(-32768, &out), -32768);
  EXPECT_FALSE(out);
  EXPECT_EQ(ToInt16(32767.5, &out), 32767);  // rounds to 32768, which does not fit
  EXPECT_TRUE(out);
  EXPECT_EQ(ToInt16(std::nan(""), &out), 0);
  EXPECT_TRUE(out);
  EXPECT_EQ(ToInt32(3e9, &out), std::numeric_limits<int32_t>::max());
  EXPECT_TRUE(out);
  EXPECT_EQ(ToInt32(-2147483648.0, &out), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(out);
}

TEST(AnsiTextTest, RoundTripThroughUtf8) {
  // Bytes 81, 8D, 8F, 90 and 9D have no character in Windows-1252. They travel as the control
  // codes of the same number, U+0081 for 81, so that the way back restores them.
  const std::string ansi = "caf\xE9 \x80 \x81\x8D\x8F\x90\x9D \xFF";
  const std::string utf8 = AnsiToUtf8(ansi);
  EXPECT_EQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D \xC3\xBF");
  auto back = Utf8ToAnsi(utf8);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, ansi);

  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  auto all_back = Utf8ToAnsi(AnsiToUtf8(all));
  ASSERT_TRUE(all_back.has_value());
  EXPECT_EQ(*all_back, all);
}

TEST(AnsiTextTest, RefusesCharactersOutsideTheCodePage) {
  struct Case {
    const char* utf8;
    const char* bad;
  };
  const Case cases[] = {
      {"Ohm \xCE\xA9 sign", "\xCE\xA9"},               // Ω
      {"smile \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // emoji
      {"broken \xC3", "\xC3"},                         // cut-off sequence
  };
  for (const Case& c : cases) {
    std::string bad;
    EXPECT_FALSE(Utf8ToAnsi(c.utf8, &bad).has_value()) << c.utf8;
    EXPECT_EQ(bad, c.bad);
  }
}

// A system whose iconv cannot load the code page: the conversions go on without
// throwing, ASCII unchanged and nothing else made up, and the status says why.
TEST(AnsiTextTest, WithoutTheCodePageNothingThrowsAndNothingIsGuessed) {
  {
    // The code page is missing for as long as this object lives. The inner block ends it, and the
    // checks after the block show that the failure is not remembered.
    testing::MissingCodePage missing;
    const Status s = AnsiCodecStatus();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(),
              "the system cannot convert Windows-1252 text (iconv cannot convert WINDOWS-1252 to UTF-8: Invalid "
              "argument).");
    EXPECT_EQ(AnsiToUtf8("Blue Moon"), "Blue Moon");
    EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToAnsi("Blue Moon"), "Blue Moon");
    std::string bad;
    EXPECT_EQ(Utf8ToAnsi("ok caf\xC3\xA9", &bad), std::nullopt);
    EXPECT_EQ(bad, "\xC3\xA9");
  }
  EXPECT_TRUE(AnsiCodecStatus());
  EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
}

TEST(AnsiTextTest, LossyUtf8ToAnsiReplacesAndCountsWhatTheCodePageCannotHold) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string ansi;  // with "#" as the stand-in
    // A well-formed character the code page lacks counts once however many bytes it has, so the
    // four-byte emoji gives 1. Malformed input counts per byte, so the three bytes of the encoded
    // surrogate give 3.
    int32_t replaced;
  } cases[] = {
      {"ASCII as it is", "Blue Moon", "Blue Moon", 0},
      {"the code page's own", "caf\xC3\xA9 \xE2\x82\xAC \xC5\xA0", "caf\xE9 \x80 \x8A", 0},
      {"the undefined five as their bytes", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D", 0},
      {"a character beyond it", "Ohm \xCE\xA9!", "Ohm #!", 1},
      {"one beyond the plane", "a\xF0\x9F\x98\x80z", "a#z", 1},
      {"a malformed byte each", "x\xFF\xC3(", "x##(", 2},
      {"a cut-off sequence at the end", "ab\xE2\x82", "ab##", 2},
      {"an overlong form, byte by byte", "\xC0\xAF", "##", 2},
      {"an encoded surrogate", "\xED\xA0\x80.", "###.", 3},
      {"a literal ? stays and is not counted", "?\xCE\xA9?", "?#?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "<";
    EXPECT_EQ(AppendUtf8AsAnsi(out, c.utf8, '#'), c.replaced);
    EXPECT_EQ(out, "<" + c.ansi);
  }
  std::string marked;
  EXPECT_EQ(AppendUtf8AsAnsi(marked, "a\xCE\xA9", '\0'), 1);
  EXPECT_EQ(marked, std::string("a\0", 2)) << "a NUL stand-in marks the place";
}

TEST(AnsiTextTest, Utf16ToUtf8InPiecesCarriesWhatIsCutOff) {
  auto le = [](std::u16string_view units) {
    std::string out;
    for (char16_t u : units) out += static_cast<char>(u & 0xFF), out += static_cast<char>(u >> 8);
    return out;
  };
  auto be = [&](std::u16string_view units) {
    std::string out = le(units);
    for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
    Utf16Order order;
    std::string utf8;
  } cases[] = {
      {"Latin and CJK", le(u"caf\u00E9,\u4E00"), Utf16Order::LittleEndian, "caf\xC3\xA9,\xE4\xB8\x80"},
      {"big-endian", be(u"caf\u00E9,\u4E00"), Utf16Order::BigEndian, "caf\xC3\xA9,\xE4\xB8\x80"},
      {"a surrogate pair", le(u"a\U0001F600b"), Utf16Order::LittleEndian,
       "a\xF0\x9F\x98\x80"
       "b"},
      {"a lone high surrogate", le(u"a\xD800x"), Utf16Order::LittleEndian, "a\xEF\xBF\xBDx"},
      {"a lone low surrogate", be(u"\xDC00x"), Utf16Order::BigEndian, "\xEF\xBF\xBDx"},
      {"a high surrogate at the end", le(u"ab\xD83D"), Utf16Order::LittleEndian, "ab\xEF\xBF\xBD"},
      {"an odd byte at the end", le(u"ab") + "c", Utf16Order::LittleEndian, "ab"},
      {"a mark is a character", le(u"\uFEFFa"), Utf16Order::LittleEndian,
       "\xEF\xBB\xBF"
       "a"},
  };
  for (const Case& c : cases) {
    // Whole, and cut at every place: what waits is put before the next piece.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.what) + ", cut at " + std::to_string(cut));
      std::string out;
      const std::string first = c.bytes.substr(0, cut);
      // With false as the last argument, the return value is the number of bytes at the end that
      // wait for more input. A high surrogate of two bytes plus one byte of the next unit makes
      // three, the upper bound checked.
      const size_t left = AppendUtf16AsUtf8(out, first, c.order, false);
      EXPECT_LE(left, 3u);
      // Passing the waiting bytes on is the caller's task: they are taken from the end of the
      // first piece and put before the second. With true nothing may wait, so a lone high
      // surrogate becomes U+FFFD and an odd byte is dropped.
      EXPECT_EQ(AppendUtf16AsUtf8(out, first.substr(cut - left) + c.bytes.substr(cut), c.order, true), 0u);
      EXPECT_EQ(out, c.utf8);
    }
  }
}

TEST(AnsiTextTest, AnsiToUtf16GivesOneUnitForEachByte) {
  EXPECT_EQ(AnsiToUtf16("caf\xE9 \x80\x8A\x9F\x81\xFF"), u"caf\u00E9 \u20AC\u0160\u0178\u0081\u00FF");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(AnsiToUtf16(all).size(), 256u);
  // Declared midway, this holds to the end of the test, so the remaining conversions run without
  // the code page. The é then becomes U+FFFD in Unicode output and a counted ? in ANSI output,
  // although Windows-1252 has the letter.
  testing::MissingCodePage missing;
  EXPECT_EQ(AnsiToUtf16("ok\xE9"), u"ok\uFFFD");
  std::string out;
  EXPECT_EQ(AppendUtf8AsAnsi(out, "ok\xC3\xA9"), 1);
  EXPECT_EQ(out, "ok?");
  out.clear();
  EXPECT_EQ(AppendUtf16AsUtf8(out, std::string("o\0\xE9\0", 4), Utf16Order::LittleEndian, true), 0u);
  EXPECT_EQ(out, "o\xEF\xBF\xBD");
}

TEST(AnsiTextTest, UpperCaseAndComparison) {
  // A fixed offset of 20 hex, right for E9 to C9, would fail on the other high bytes: FF goes to
  // 9F, 9A to 8A, and DF and F7 stay as they are.
  EXPECT_EQ(AnsiUpper("abc \xE9\xFF\xDF\xF7\x9A"), "ABC \xC9\x9F\xDF\xF7\x8A");  // éÿß÷š
  EXPECT_EQ(AnsiCompareNoCase("audio", "AUDIO"), 0);
  EXPECT_LT(AnsiCompareNoCase("Audio Tape, 16-Track", "audio tape, 4-Track"), 0);
  EXPECT_LT(AnsiCompareNoCase("abc", "abcd"), 0);
  EXPECT_GT(AnsiCompareNoCase("\xE9", "z"), 0);  // bytes above 0x7F sort after ASCII
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(TrimRight("  a  "), "  a");
}

TEST(ProgressTest, AssignsOnlyWhenTheWholePercentChanges) {
  testing::RecordingProgress p;
  {
    ProgressScope scope(p, "Working...");
    for (int i = 1; i <= 7; ++i) p.step(i, 7);
    // A second 7 of 7 is still 100 percent and must add no entry. The percents are cut, not
    // rounded: 6 of 7 is 85.7 and gives 85.
    p.step(7, 7);
  }
  EXPECT_EQ(p.captions, std::vector<std::string>{"Working..."});
  EXPECT_EQ(p.percents, (std::vector<int>{0, 14, 28, 42, 57, 71, 85, 100}));
  EXPECT_EQ(p.begins, 1);
  EXPECT_EQ(p.ends, 1);
}

TEST(ProgressTest, LargeCountsDoNotOverflow) {
  testing::RecordingProgress p;
  p.begin("x");
  // Two thousand million times 100 does not fit 32 bits, so the product needs a wider type; the
  // true share is 93.1 percent.
  p.step(2'000'000'000, 2'147'483'647);
  EXPECT_EQ(p.percent(), 93);
}

TEST(LoanDateTest, MonthDayYear) {
  FixedClock clock({1995, 3, 7});
  EXPECT_EQ(LoanDateText(clock), "03-07-1995");
  clock.set({2024, 12, 31});
  EXPECT_EQ(LoanDateText(clock), "12-31-2024");
}

}  // namespace
}  // namespace vantrel
