/*
 * Turns typed text into a number in two passes: Trimmed drops blanks and tabs at both ends, then
 * PlainDecimal checks the text and rewrites it into the form std::from_chars reads, changing the
 * separator into '.' and dropping a leading '+', which from_chars refuses. Only then does
 * from_chars convert it. For example, "  -1,5e3 " with "," becomes "-1.5e3" and gives -1500.
 */
#include "measure/DecimalText.h"

#include <cctype>
#include <charconv>

namespace brevanto {

namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Also false past the end, so callers may test any index without checking the size first.
bool DigitAt(const std::string& t, size_t i) { return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); }

// The text in the plain form from_chars reads, or nothing. Only sign, digits,
// one separator and an exponent pass: from_chars alone would also take
// "inf", "nan" and hexadecimal forms.
std::optional<std::string> PlainDecimal(const std::string& t, const std::string& separator) {
  std::string plain;
  size_t i = 0;
  // Only '-' is copied, because from_chars does not accept a leading '+'.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') plain += '-';
    ++i;
  }
  int digits = 0;
  bool separatorSeen = false;
  while (i < t.size()) {
    if (DigitAt(t, i)) {
      plain += t[i++];
      ++digits;
    } else if (!separatorSeen && !separator.empty() && t.compare(i, separator.size(), separator) == 0) {
      plain += '.';
      i += separator.size();
      separatorSeen = true;
    } else {
      break;
    }
  }
  // A text made only of a sign or a separator, such as "-" or ",", has no digits and gives
  // nothing.
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += t[i++];
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    // An 'e' must be followed by at least one digit, so "1e" and "1e+" give nothing.
    if (!DigitAt(t, i)) return std::nullopt;
    while (DigitAt(t, i)) plain += t[i++];
  }
  // Any character left over, such as in "12abc" or "1,2,3", makes the whole text invalid.
  if (i != t.size()) return std::nullopt;
  return plain;
}

}  // namespace

std::optional<double> ParseDecimalText(const std::string& text, const std::string& decimalSeparator) {
  const std::optional<std::string> plain = PlainDecimal(Trimmed(text), decimalSeparator);
  if (!plain) return std::nullopt;
  double value = 0;
  const char* end = plain->data() + plain->size();
  const auto [stop, error] = std::from_chars(plain->data(), end, value);
  // from_chars reports result_out_of_range for a value like "1e999", and that text then gives
  // nothing as well.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace brevanto
