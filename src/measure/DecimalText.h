#pragma once
// Numbers typed into the measurement windows.

#include <optional>
#include <string>

namespace brevanto {

// A decimal number with the locale's decimal separator (optional sign and
// exponent, blanks around it allowed); nothing when the text is not one.
std::optional<double> ParseDecimalText(const std::string& text, const std::string& decimalSeparator);

}  // namespace brevanto
