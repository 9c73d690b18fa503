#pragma once
// Number texts of the test windows.

#include <optional>
#include <string>

namespace brevanto {

// fixed(P, D): rounded to P significant digits, D decimals.
std::string FixedText(double value, int precision, int decimals);

// A decimal number typed by the user, with the locale's decimal separator;
// nothing when the text is not one.
std::optional<double> ParseDecimalText(const std::string& text);

}  // namespace brevanto
