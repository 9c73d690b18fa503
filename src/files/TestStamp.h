#pragma once
// The date-and-time stamp in the default names of exported test files.

#include <ctime>
#include <string>

namespace brevanto {

// YYYY-MM-DD-T-hh-mm-ss of a broken-down local time.
std::string FormatTestStamp(const std::tm& local);
// The stamp of the current local time.
std::string MakeTestStamp();

}  // namespace brevanto
