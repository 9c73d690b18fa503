#pragma once
// Two saved reports compared, B minus A: each figure both hold, each curve
// both hold on A's x (B interpolated between its points), and warnings
// where the two were not measured alike. A figure given as a bound (below
// some value) compares as one: the difference is then a bound too. No Qt;
// any thread.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "report/ReportRecord.h"
#include "report/SavedReport.h"

namespace brevanto::report {

struct FigureDelta {
  std::string Name;
  Channel Of;
  std::string Caption, Unit;
  SavedFigure A, B;
  // B minus A when both are numbers; when one is a bound, the bound the
  // difference lies beyond (above, for A below some value; below, for B
  // below some value); nothing when neither tells.
  std::optional<double> Delta, DeltaAbove, DeltaBelow;

  std::string Key() const;
};

struct Comparison {
  std::vector<FigureDelta> Figures;  // in A's order
  // Curves of the differences: phase differences wrapped to +-180 degrees.
  std::vector<Curve> Curves;
  std::vector<std::string> Warnings;
};

Comparison Compare(const SavedReport& a, const SavedReport& b);

// One "key a b delta unit" line per figure; a bound reads "<-150", a
// difference known only as a bound ">10", one unknown "?".
std::string ComparisonText(const Comparison& c);

// {"figures": [{key, a, b, delta}, ...], "curves": [{name, channel, unit,
// x_unit, points}, ...], "warnings": [...]}; a figure's a or b that is a
// bound is null with a_below or b_below, a delta known as a bound is null
// with delta_above or delta_below.
nlohmann::ordered_json ComparisonJson(const Comparison& c);

// The differences as a report, for a limits file to gate on: the figures
// whose difference is a number, and the difference curves.
Report DifferenceReport(const Comparison& c);

}  // namespace brevanto::report
