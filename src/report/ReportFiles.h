#pragma once
// The report saved: one HTML page (figures with grades, warnings, the four
// plots embedded as PNG, the devices, the date and the program's version)
// and the same record as JSON for scripts.

#include <string>

#include "report/ReportRecord.h"
#include "report/Traceability.h"

namespace brevanto::report {

struct ReportContext {
  std::string PlaybackDevice, RecordingDevice;
  std::string Date;  // as the user reads it, e.g. "2026-12-15 14:30"
  Traceability Trace{};
};

std::string ReportJson(const Report& r, const ReportContext& context);
// Draws the plots in the light colour scheme, which prints well.
std::string ReportHtml(const Report& r, const ReportContext& context);

// "name.json" beside "name.html" (or beside any other name).
std::string JsonPathBeside(const std::string& htmlPath);

// The current local date and time, as ReportContext::Date takes it.
std::string ReportDate();

}  // namespace brevanto::report
