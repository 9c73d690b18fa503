#pragma once
// Fields and lines of the CSV tables the measurement windows export. Fields are
// separated by the locale's list separator, numbers carry its decimal
// separator, lines end in CR LF and there is no byte-order mark.
//
// A table is built as text first and written in one go (WriteOutputFile), so
// a failed save leaves any earlier file of that name as it was and never a
// partial table.

#include <string>

#include "files/NumberFormat.h"

namespace brevanto {

inline constexpr char CsvLineEnd[] = "\r\n";

// A text field as it stands, or quoted as CSV readers expect when it holds
// the separator, a quote or a line break, so it stays one field.
std::string CsvTextField(const std::string& text, const FormatSettings& settings);

// A number rounded to `decimals` decimals, in fixed notation without grouping.
std::string CsvNumber(double value, int decimals, const FormatSettings& settings);

// Writes a table to `path` ("-": standard output); nothing when the path is
// empty (no name was chosen). Throws FileError naming the path and the reason
// when it can not be written.
void WriteCsvFile(const std::string& path, const std::string& table);

}  // namespace brevanto
