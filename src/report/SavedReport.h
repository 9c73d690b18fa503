#pragma once
// A report read back from its JSON file (ReportJson.h), for comparing it
// with another or drawing it over one. The file comes from outside: a
// truncated, hand-edited or hostile one is refused with a message naming
// what is wrong and where, never read half. No Qt; any thread.

#include <optional>
#include <string>
#include <vector>

#include "report/ReportJson.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

// A figure as the file gives it: a number, or null with "below" when the
// figure lies below what the analysis resolves ("above" when above it), or
// null alone when it was not measured.
struct SavedFigure {
  std::string Name;  // e.g. "thd_db"
  Channel Of;
  std::string Caption, Unit;
  std::optional<double> Value;
  std::optional<double> Below;
  std::optional<double> Above = {};

  std::string Key() const;
};

struct SavedReport {
  ReportContext Context;
  // The stream's rate and sample format; files that do not state them were
  // all made at 44100 Hz, 16 bits.
  double Rate = 44100;
  std::string Format = "s16";
  std::vector<SavedFigure> Figures;
  // The curves, and the figures that are numbers, as a report holds them.
  Report Record;
};

// Larger files are refused unread, and so is JSON nested deeper than this:
// a report is four levels deep.
constexpr size_t MaxReportBytes = 64 << 20;
constexpr int MaxReportDepth = 16;

// Throws std::invalid_argument saying what is wrong: not JSON (and where),
// not a report, a refused report, or the first entry that is malformed
// ("figures[3]: 'value' is neither a number nor null").
SavedReport ParseSavedReport(const std::string& text);
// The file at `path`: as above, or why it could not be read.
SavedReport ReadSavedReport(const std::string& path);

}  // namespace brevanto::report
