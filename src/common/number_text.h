// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as the program writes and reads them in texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Decimal text in the shortest form, one leading blank when not negative, a minus
// sign otherwise, no leading zero before the point (0.5 -> " .5"), at most 15
// significant digits, exponent form only for very large or very small magnitudes.
std::string NumberText(int64_t value);
std::string NumberText(double value);

// The same text without the leading blank of a non-negative number ("12.5", "0").
std::string PlainNumberText(double value);

// Numeric value of the number at the start of a text: blanks skipped, optional
// sign, digits, optional point and fraction, optional exponent; 0 when the text
// does not start with a number.
double NumericValue(std::string_view text);

// The leading number of a text as the imports read it: blanks are left out
// wherever they stand ("1 2 3" is 123, "- 5" is -5) and the first other
// character ends the number; 0 when the text does not start with one. A number
// too large for a double is the largest double of its sign, `out_of_range`
// set; one too small is 0.
double LeadingNumber(std::string_view text, bool* out_of_range = nullptr);

// The value of a text that is wholly one number (blanks around it allowed), 0
// for an empty or blank text, nothing for anything else ("$12", "1,200", "ten")
// or a number too large for a double.
std::optional<double> WholeNumericValue(std::string_view text);

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Nearest whole number of a value meant for a 16-bit field, limited to
// -32768..32767 (never wrapped). `out_of_range` tells whether it had to be limited.
int16_t ToInt16(double value, bool* out_of_range = nullptr);
int32_t ToInt32(double value, bool* out_of_range = nullptr);

}  // namespace vantrel
