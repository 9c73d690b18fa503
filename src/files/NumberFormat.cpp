#include "files/NumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace brevanto {

FormatSettings FormatSettingsFor(const std::string& localeName) {
  FormatSettings settings;
  locale_t loc = newlocale(LC_NUMERIC_MASK, localeName.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return settings;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix != nullptr && *radix != '\0') settings.DecimalSeparator = radix;
  freelocale(loc);
  settings.ListSeparator = settings.DecimalSeparator == "," ? ";" : ",";
  return settings;
}

FormatSettings LoadFormatSettings() { return FormatSettingsFor(""); }

namespace {

// to_chars writes the C locale's point; swap in ours and drop the sign of a
// value that shows only zeros ("-0.00" reads as a different number).
std::string Localize(const char* begin, const char* end, const FormatSettings& settings) {
  std::string text;
  bool nonZeroDigit = false;
  for (const char* p = begin; p != end; ++p) {
    if (*p == 'e' || *p == 'E') break;
    if (*p >= '1' && *p <= '9') nonZeroDigit = true;
  }
  for (const char* p = begin; p != end; ++p) {
    if (*p == '-' && p == begin && !nonZeroDigit) continue;
    if (*p == '.') {
      text += settings.DecimalSeparator;
    } else {
      text += *p;
    }
  }
  return text;
}

// Mantissa and exponent parts of "d.ddde+xx" as written by to_chars.
std::string Scientific(const char* begin, const char* end, const FormatSettings& settings) {
  const char* e = begin;
  while (e != end && *e != 'e') ++e;
  std::string text = Localize(begin, e, settings);
  text += 'E';
  if (e != end) text.append(e + 1, end);
  return text;
}

}  // namespace

std::string FormatFixed(double value, int precision, int decimals, const FormatSettings& settings) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Beyond these, digits carry no information and only risk the buffer.
  precision = std::clamp(precision, 1, 100);
  decimals = std::clamp(decimals, 0, 100);

  char buf[400];
  // Rounded to `precision` significant digits, the exponent says how many
  // integer digits the value needs.
  const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  const char* expText = sci.ptr;
  while (expText != buf && *(expText - 1) != 'e') --expText;
  int exponent = 0;
  std::from_chars(expText[0] == '+' ? expText + 1 : expText, sci.ptr, exponent);
  if (value != 0 && exponent + 1 > precision) return Scientific(buf, sci.ptr, settings);

  if (value == 0 || exponent + 1 + decimals <= precision) {
    // The decimals, not the precision, limit the digits: one rounding to them.
    const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return Localize(buf, fixed.ptr, settings);
  }
  // The precision limits the digits: lay out the significant digits around
  // the point and pad the decimals with zeros.
  const bool negative = buf[0] == '-';
  std::string digits;
  for (const char* p = buf; p != expText - 1; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  std::string text = negative ? "-" : "";
  if (exponent >= 0) {
    text += digits.substr(0, exponent + 1);
    digits.erase(0, exponent + 1);
  } else {
    text += '0';
    digits.insert(0, static_cast<size_t>(-exponent - 1), '0');
  }
  digits.resize(static_cast<size_t>(decimals), '0');
  if (decimals > 0) text += "." + digits;
  return Localize(text.data(), text.data() + text.size(), settings);
}

std::string FormatHms(double seconds) {
  if (!(seconds >= 0) || std::isinf(seconds)) seconds = 0;
  int64_t h = static_cast<int64_t>(seconds / 3600);
  int64_t m = static_cast<int64_t>((seconds - 3600.0 * h) / 60);
  int64_t s = static_cast<int64_t>(std::nearbyint(seconds - 3600.0 * h - 60.0 * m));
  if (s == 60) {
    s = 0;
    ++m;
  }
  if (m == 60) {
    m = 0;
    ++h;
  }
  auto part = [](int64_t v) {
    const std::string digits = std::to_string(v).substr(0, 2);
    return v < 10 ? "0" + digits : digits;
  };
  return part(h) + ":" + part(m) + ":" + part(s);
}

}  // namespace brevanto
