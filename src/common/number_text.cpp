// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace vantrel {

std::string NumberText(int64_t value) {
  std::string s = std::to_string(value);
  return value < 0 ? s : " " + s;
}

namespace {

// Locale-independent: the program's texts always use "." whatever LC_NUMERIC says.
double ParseDouble(const char* first, const char* last, bool* out_of_range = nullptr) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  (void)ptr;
  if (out_of_range) *out_of_range = ec == std::errc::result_out_of_range;
  if (ec != std::errc()) return 0;
  return v;
}

}  // namespace

std::string PlainNumberText(double value) {
  if (value == 0 || std::isnan(value)) return "0";
  if (std::isinf(value)) return value < 0 ? "-1E+308" : "1E+308";
  // The value rounded to 15 significant digits, then the fewest digits that give it back.
  char buf[64];
  // Most values (prices, 12.5) have a shortest exact form of 15 digits or fewer, and
  // for a normal double that form is what the search below finds: 15-digit steps are
  // more than four times wider than the value's rounding interval, so the rounding
  // to 15 digits or fewer lands on that form and on no other decimal that gives the
  // value back. Found at once, where the search converts back and forth each time.
  auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  int shortest_digits = 0;
  for (const char* c = buf; c != end && *c != 'e'; ++c) shortest_digits += *c >= '0' && *c <= '9';
  if (!std::isnormal(value) || shortest_digits > 15) {
    end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
    bool beyond = false;
    const double target = ParseDouble(buf, end, &beyond);
    if (beyond && std::fabs(value) > 1) {
      // Next to the largest double the rounding carries out of the range
      // ("1.79769313486232E+308" is no number a reader takes back): the 15
      // digits toward zero instead, the largest text that stays a number.
      end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16).ptr;
      const std::string_view full(buf, static_cast<size_t>(end - buf));
      const size_t e = full.find('e');
      const std::string exponent(full.substr(e));
      const size_t keep = (full[0] == '-' ? 1 : 0) + 16;  // sign, one digit, the point, 14 digits
      end = std::copy(exponent.begin(), exponent.end(), buf + keep);
    } else {
      for (int digits = 1; digits <= 15; ++digits) {
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1).ptr;
        if (ParseDouble(buf, end) == target) break;
      }
    }
  }
  // buf holds "[-]d[.ddd]e[+-]xx": split it into sign, digits and exponent.
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  const bool negative = sci[0] == '-';
  if (negative) sci.remove_prefix(1);
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());

  std::string out = negative ? "-" : "";
  if (exp < -4 || exp >= 15) {
    // "1E+20", "2.5E-07" as the old BASIC wrote them.
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += eb;
  } else if (exp >= 0) {
    const auto int_len = static_cast<size_t>(exp) + 1;
    if (digits.size() <= int_len) {
      out += digits + std::string(int_len - digits.size(), '0');
    } else {
      out += digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
  } else {
    // No zero before the point: ".5", "-.0001".
    out += "." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  }
  return out;
}

std::string NumberText(double value) {
  std::string s = PlainNumberText(value);
  return s[0] == '-' ? s : " " + s;
}

namespace {

// The number at text[start...]: sign, digits, point and fraction, exponent.
// Returns where it ends, or `start` when no number begins there.
size_t NumberEnd(std::string_view text, size_t start) {
  size_t i = start;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits_start = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  size_t int_digits = i - digits_start;
  size_t frac_digits = 0;
  if (i < n && text[i] == '.') {
    ++i;
    size_t f = i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    frac_digits = i - f;
  }
  if (int_digits + frac_digits == 0) return start;
  size_t mantissa_end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    size_t k = j;
    while (k < n && text[k] >= '0' && text[k] <= '9') ++k;
    if (k > j) mantissa_end = k;
  }
  return mantissa_end;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of text[start, end), a number as NumberEnd accepts it.
double ParseNumber(std::string_view text, size_t start, size_t end, bool* out_of_range = nullptr) {
  std::string number(text.substr(start, end - start));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'E';
  const bool negative = number[0] == '-';
  const size_t skip = (number[0] == '-' || number[0] == '+') ? 1 : 0;
  double v = ParseDouble(number.data() + skip, number.data() + number.size(), out_of_range);
  return negative ? -v : v;
}

}  // namespace

double NumericValue(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  size_t end = NumberEnd(text, start);
  if (end == start) return 0;
  double v = ParseNumber(text, start, end);
  return std::isfinite(v) ? v : 0;
}

namespace {

// Whether a number's text, too large or too small for a double, is too large:
// where its first significant digit stands, counted from the point, plus its
// exponent. (Only the extremes are out of range, so the sign of that decides.)
bool BeyondTheLargest(std::string_view number) {
  size_t i = number.empty() || (number[0] != '-' && number[0] != '+') ? 0 : 1;
  int64_t place = -1;  // of the first significant digit: 0 for units, -1 for tenths
  int64_t integer_digits = 0;
  bool found = false;
  for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
    if (found || number[i] != '0') ++integer_digits;
    found = found || number[i] != '0';
  }
  if (found) place = integer_digits - 1;
  if (i < number.size() && number[i] == '.')
    for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      if (!found && number[i] != '0') found = true;
      if (!found) --place;
    }
  if (i < number.size()) {  // the exponent: 'E' and its digits (NumberEnd saw to that)
    ++i;
    const bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    int64_t exponent = 0;
    for (; i < number.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
    place += negative ? -exponent : exponent;
  }
  return place >= 0;
}

}  // namespace

double LeadingNumber(std::string_view text, bool* out_of_range) {
  if (out_of_range) *out_of_range = false;
  // Blanks go wherever they stand; what is left is read as a number at the
  // start. Only the characters a number may hold need keeping.
  std::string kept;
  for (char c : text) {
    if (IsBlank(c)) continue;
    const bool part =
        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == 'd' || c == 'D';
    if (!part) break;
    kept += c;
  }
  const size_t end = NumberEnd(kept, 0);
  if (end == 0) return 0;
  bool beyond = false;
  const double v = ParseNumber(kept, 0, end, &beyond);
  if (!beyond) return v;
  std::string number = kept.substr(0, end);
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'E';
  // Too small a magnitude is the nearest double, 0; too large is limited.
  if (!BeyondTheLargest(number)) return 0;
  if (out_of_range) *out_of_range = true;
  const double largest = std::numeric_limits<double>::max();
  return number[0] == '-' ? -largest : largest;
}

std::optional<double> WholeNumericValue(std::string_view text) {
  size_t start = 0, last = text.size();
  while (start < last && IsBlank(text[start])) ++start;
  while (last > start && IsBlank(text[last - 1])) --last;
  if (start == last) return 0.0;
  if (NumberEnd(text, start) != last) return std::nullopt;
  bool out_of_range = false;
  double v = ParseNumber(text, start, last, &out_of_range);
  if (out_of_range || !std::isfinite(v)) return std::nullopt;
  return v;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double r = std::nearbyint(value);  // default rounding mode is to-nearest-even
  return r;
}

int16_t ToInt16(double value, bool* out_of_range) {
  double r = RoundHalfEven(value);
  bool out = !(r >= -32768.0 && r <= 32767.0);
  if (out_of_range) *out_of_range = out;
  if (std::isnan(r)) return 0;
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  return static_cast<int16_t>(r);
}

int32_t ToInt32(double value, bool* out_of_range) {
  double r = RoundHalfEven(value);
  bool out = !(r >= -2147483648.0 && r <= 2147483647.0);
  if (out_of_range) *out_of_range = out;
  if (std::isnan(r)) return 0;
  if (r < -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (r > 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

}  // namespace vantrel
