#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vantrel {

std::string NumberText(int64_t value) {
  std::string s = std::to_string(value);
  return value < 0 ? s : " " + s;
}

std::string PlainNumberText(double value) {
  if (value == 0 || std::isnan(value)) return "0";
  if (std::isinf(value)) return value < 0 ? "-1E+308" : "1E+308";
  // Shortest text with at most 15 significant digits.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  double back = std::strtod(buf, nullptr);
  for (int digits = 1; digits <= 15; ++digits) {
    char tmp[64];
    std::snprintf(tmp, sizeof tmp, "%.*g", digits, value);
    if (std::strtod(tmp, nullptr) == back) {
      std::snprintf(buf, sizeof buf, "%s", tmp);
      break;
    }
  }
  std::string s(buf);
  auto e = s.find('e');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  std::string exponent;
  if (e != std::string::npos) {
    // "1e+20" -> "1E+20", "1e-07" -> "1E-07" as the old BASIC wrote it.
    int exp = std::atoi(s.c_str() + e + 1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    exponent = eb;
  }
  // Drop the zero before the point: "0.5" -> ".5", "-0.5" -> "-.5".
  if (mantissa.rfind("0.", 0) == 0) mantissa.erase(0, 1);
  else if (mantissa.rfind("-0.", 0) == 0) mantissa.erase(1, 1);
  return mantissa + exponent;
}

std::string NumberText(double value) {
  std::string s = PlainNumberText(value);
  return s[0] == '-' ? s : " " + s;
}

double NumericValue(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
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
  if (int_digits + frac_digits == 0) return 0;
  size_t mantissa_end = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    size_t k = j;
    while (k < n && text[k] >= '0' && text[k] <= '9') ++k;
    if (k > j) mantissa_end = k;
  }
  std::string number(text.substr(start, mantissa_end - start));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'E';
  double v = std::strtod(number.c_str(), nullptr);
  if (std::isinf(v) || std::isnan(v)) return 0;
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
