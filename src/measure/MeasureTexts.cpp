/*
 * Formats numbers for the test windows and reads numbers the user typed. Here the separator is
 * always the one DecimalSeparator returns, '.'. Parsing first checks the text with IsDecimalNumber
 * and only then hands it to from_chars.
 */
#include "measure/MeasureTexts.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace brevanto {

namespace {

char DecimalSeparator() { return '.'; }

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Sign, digits with at most one separator, optional exponent; anything else
// (also "inf" and "nan", which from_chars would take) is refused.
bool IsDecimalNumber(const std::string& t, char separator) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  int digits = 0;
  bool separatorSeen = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++digits;
    } else if (t[i] == separator && !separatorSeen) {
      separatorSeen = true;
    } else {
      break;
    }
  }
  // A sign alone, or a separator alone, has no digits and is refused.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t expStart = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    // An 'e' with no digits after it, as in "3e" or "3e-", is refused.
    if (i == expStart) return false;
  }
  return i == t.size();
}

}  // namespace

std::string FixedText(double value, int precision, int decimals) {
  char buf[64];
  // The "%e" form with precision-1 digits after the point rounds to precision significant digits.
  // For example, 1234.567 with precision 3 gives "1.23e+03".
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
  const double rounded = std::strtod(buf, nullptr);
  // Continuing the example, 1230 with 2 decimals prints as "1230.00".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  return buf;
}

std::optional<double> ParseDecimalText(const std::string& text) {
  const char separator = DecimalSeparator();
  std::string t = Trimmed(text);
  if (!IsDecimalNumber(t, separator)) return std::nullopt;
  // IsDecimalNumber has confirmed at least one digit, so t[0] exists here. The leading '+' is
  // removed because from_chars does not accept it.
  if (t[0] == '+') t.erase(0, 1);
  for (char& c : t) {
    if (c == separator) c = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

}  // namespace brevanto
