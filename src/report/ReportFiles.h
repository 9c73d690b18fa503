#pragma once
// The report saved: one HTML page (figures with grades, warnings, the four
// plots embedded as PNG, the devices, the date and the program's version)
// and the same record as JSON for scripts (ReportJson.h).

#include <string>

#include "report/ReportJson.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

// Draws the plots in the light colour scheme, which prints well. The plots
// draw their text through Qt, which wants a QGuiApplication.
std::string ReportHtml(const Report& r, const ReportContext& context);

// Where the report is saved; an empty path is a file not asked for.
struct ReportPaths {
  std::string Html, Json;
  std::string Csv{};  // the curves (ReportCsv.h)
};

// Saving the report, from the window and the command line alike: each file
// asked for is written (WriteOutputFile), both even when one fails, so the
// report is never lost for one path that can not be written; then FileError
// names each failure. The JSON file alone needs no Qt.
void SaveReportFiles(const Report& r, const ReportContext& context, const ReportPaths& paths);

}  // namespace brevanto::report
