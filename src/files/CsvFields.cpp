/*
 * Building blocks for CSV tables: text fields quoted when needed, numbers in the locale's format,
 * and a finished table written in one go through WriteOutputFile.
 */
#include "files/CsvFields.h"

#include "files/OutputFile.h"

namespace brevanto {

namespace {

// Digits enough that only the decimals decide the rounding.
constexpr int CsvPrecision = 15;

}  // namespace

std::string CsvTextField(const std::string& text, const FormatSettings& settings) {
  const bool needsQuotes =
      text.find(settings.ListSeparator) != std::string::npos || text.find_first_of("\"\r\n") != std::string::npos;
  if (!needsQuotes) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // Quotes inside are doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvNumber(double value, int decimals, const FormatSettings& settings) {
  return FormatFixed(value, CsvPrecision, decimals, settings);
}

void WriteCsvFile(const std::string& path, const std::string& table) {
  // An empty path returns without writing anything.
  if (path.empty()) return;
  WriteOutputFile(path, table);
}

}  // namespace brevanto
