#pragma once
// Two reports compared, as one HTML page: what each was measured with, the
// warnings, the table of differences, and each of the report's plots with
// A and B drawn over each other. The plots draw their text through Qt,
// which wants a QGuiApplication.

#include <string>

#include "report/ReportCompare.h"
#include "report/SavedReport.h"

namespace brevanto::report {

// `nameA`, `nameB`: the files' names as the page shows them.
std::string ComparisonHtml(const SavedReport& a, const SavedReport& b, const Comparison& c, const std::string& nameA,
                           const std::string& nameB);

}  // namespace brevanto::report
