#pragma once
// A figure's value as people read it in the report window and on the HTML
// page: each unit with its own precision, so "-4.755e-05 ppm" reads
// "< 0.1 ppm" and "0.0004561 dB" reads "0.00 dB". Pure functions, any thread.
// The JSON file keeps the full value; the command line's lines keep theirs
// for the scripts that read them.

#include <string>
#include <string_view>

#include "report/ReportRecord.h"

namespace brevanto::report {

// The number alone: dB, dBFS, dBu and dBV to 2 decimals; ppm to 1, and
// "< 0.1" for a clock within a tenth of a ppm; ms to 3 decimals; % to 4
// significant digits; a count (no unit) whole; any other unit to 4
// significant digits. Never "-0.00". `point` is the decimal separator. A
// figure that is no measurement gives "not measured: why".
std::string PeopleNumber(const Figure& f, std::string_view point = ".");

// The number with its unit after a blank, where it has one and is measured.
std::string PeopleText(const Figure& f, std::string_view point = ".");

}  // namespace brevanto::report
