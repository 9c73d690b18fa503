#pragma once
// The report record made from both channels' measurements: the figures in a
// fixed order (each for left, then right) with their grades, the curves and
// the warnings.

#include <array>
#include <string>
#include <vector>

#include "report/ChannelAnalysis.h"
#include "report/ReportAnalysis.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

struct ChannelSummary {
  ChannelLevels Levels;  // the peak over the whole capture
  ChannelFindings Findings;
};

// A peak above ClippingDbfs warns of clipping, one below TooLowDbfs of a
// level too low for the noise figures to be trusted.
constexpr double ClippingDbfs = -0.5;
constexpr double TooLowDbfs = -40;

Report ComposeReport(const std::array<ChannelSummary, 2>& channels);

// The names of every figure a report can hold, in its order ("thd_db", ...),
// those a full-scale voltage adds (InputCalibration.h) last.
std::vector<std::string> FigureNames();
// The names of every curve a report can hold ("response", ...), those a
// calibration adds (InputCalibration.h) among them.
std::vector<std::string> CurveNames();

}  // namespace brevanto::report
