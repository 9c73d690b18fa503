#pragma once
// The report saved: one HTML page (figures with grades, warnings, the four
// plots embedded as PNG, the devices, the date and the program's version)
// and the same record as JSON for scripts (ReportJson.h).

#include <string>

#include "report/ReportJson.h"
#include "report/ReportRecord.h"
#include "report/Traceability.h"

namespace brevanto::report {

// ReportPlots.h: declared apart, so that what includes this header for the
// JSON alone needs not Qt's image headers.
struct PlotSpec;
struct PlotOverlay;

// Draws the plots in the light colour scheme, which prints well. The plots
// draw their text through Qt, which wants a QGuiApplication.
std::string ReportHtml(const Report& r, const ReportContext& context);

// What a page is made of, for the comparison's page too: text put into it
// (device names and messages may hold any character), and a plot as PNG in
// base64 for an <img>, drawn in the light scheme, with an overlay if given.
std::string HtmlEscaped(const std::string& text);
std::string PlotPngBase64(const Report& r, const PlotSpec& plotSpec, const PlotOverlay* overlay = nullptr);
// The pages' style for their plots (two a row, each at most its own size,
// fit for print), and one plot's <img> at its own size.
std::string PlotsStyle();
std::string PlotImg(const std::string& title, const std::string& pngBase64);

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
