#pragma once
// Pass or fail for a QA bench: a small text file of "name min max" lines,
// one figure each, and the figures of a report that fall outside them.
// A name is a figure's key ("thd_db_left") or its name alone ("thd_db"),
// which limits both channels. A '#' starts a comment, on a line of its own
// or after a limit; blank lines are skipped. Numbers are read as C writes
// them, with a leading '+' allowed.

#include <string>
#include <vector>

#include "report/ReportRecord.h"

namespace brevanto::report {

struct Limit {
  std::string Name;
  double Min, Max;
};

// Throws std::invalid_argument naming the line of a malformed line or of a
// name no figure has.
std::vector<Limit> ParseLimits(const std::string& text);

// One sentence for each figure outside its limits, not measured, or limited
// but missing from the report, in the order of the limits.
std::vector<std::string> OutsideLimits(const Report& r, const std::vector<Limit>& limits);

}  // namespace brevanto::report
