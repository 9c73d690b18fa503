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

// The lowest levels (dBFS) and ratios (dB) the report states as numbers
// for a format; anything lower is given as a bound. Noise has no processing
// gain over the format's own rounding: 10 dB below a step's rounding noise
// (rounded down to 10 dB) is digital silence, not a level. The distortion
// products and crosstalk come from long transforms that resolve far below
// that, to the analysis's own floor.
double NoiseFloorDbfs(const Format& format);
constexpr double AnalysisFloorDb = -150;

// `format`: what the loop was measured at, for the bounds above.
Report ComposeReport(const std::array<ChannelSummary, 2>& channels, const Format& format = {});

// The names of every figure a report can hold, in its order ("thd_db", ...),
// those a full-scale voltage adds (InputCalibration.h) last.
std::vector<std::string> FigureNames();
// The names of every curve a report can hold ("response", ...), those a
// calibration adds (InputCalibration.h) among them.
std::vector<std::string> CurveNames();

}  // namespace brevanto::report
