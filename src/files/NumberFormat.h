#pragma once
// Number texts of the windows and the CSV files. The separators come from
// the process's LC_NUMERIC locale once, at start-up, and are then passed
// along explicitly: nothing here reads or changes the global C locale, so a
// library that switches it cannot change what we write.

#include <string>

namespace brevanto {

struct FormatSettings {
  std::string DecimalSeparator = ".";
  // Fields of a CSV line: ";" where numbers carry a decimal comma, "," elsewhere.
  std::string ListSeparator = ",";
};

// The separators of a named locale ("" for the one the environment selects
// through LC_ALL, LC_NUMERIC and LANG); an unknown name gives those of "C".
FormatSettings FormatSettingsFor(const std::string& localeName);
// The separators of the environment's locale.
FormatSettings LoadFormatSettings();

// `value` rounded to `precision` significant digits and written with exactly
// `decimals` decimals: no digit grouping, a leading minus only when a non-zero
// digit is shown. A value whose integer part needs more than `precision`
// digits is written in scientific notation (d.dddE+xx) instead. Exact binary
// halves round to the even digit.
std::string FormatFixed(double value, int precision, int decimals, const FormatSettings& settings);

// A duration in seconds as hh:mm:ss; each part cut to two characters, so
// 100 hours and more wrap in the hour text.
std::string FormatHms(double seconds);

}  // namespace brevanto
