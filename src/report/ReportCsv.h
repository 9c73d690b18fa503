#pragma once
// Every curve of the report as one CSV table in long form, for scripts and
// spreadsheets: a header "curve,channel,x,value", then one row per point
// (x in the curve's own unit: Hz, or ms for the impulse and step
// responses). Commas and a decimal point whatever the locale: a table that
// a script reads must not change with the machine that wrote it. No Qt.

#include <string>

#include "report/ReportRecord.h"

namespace brevanto::report {

std::string ReportCsv(const Report& r);

}  // namespace brevanto::report
