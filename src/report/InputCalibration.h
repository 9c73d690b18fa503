#pragma once
// What the report knows of its measuring input beyond the loop: the
// chain's calibration file, whose deviation is taken out of the response,
// and the RMS volts of a full-scale sine at the input, which turn levels
// into dBu and dBV. Applied to a finished report, so a window can apply
// another one to the same run. No engine, no Qt; any thread.

#include <optional>
#include <string>
#include <vector>

#include "report/CalibrationFile.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

struct InputCalibration {
  std::optional<CalibrationFile> Chain;
  std::optional<double> FullScaleVolts;
};

// A full-scale voltage the report takes: finite, above 0, at most 1000 V.
bool IsFullScaleVolts(double volts);
inline constexpr const char* FullScaleVoltsRange = "above 0 and at most 1000 V";

// dBu: against 0.7746 V RMS (1 mW in 600 ohms); dBV: against 1 V RMS.
constexpr double DbuVolts = 0.77459666924148338;

// With a chain: "response" less its deviation at each frequency, the
// uncorrected curve kept beside it as "response_raw", and response_plus and
// response_minus read again from the corrected curve (against its 1 kHz
// value). With volts: level_dbu, level_dbv, noise_dbu and noise_dbv (the
// latter two A-weighted) for each channel that has a level or a noise
// figure, less the chain's sensitivity and its deviation at 1 kHz. The
// figures added follow all others. A refused report stays as it is.
void ApplyInputCalibration(Report& r, const InputCalibration& in);

// The names of the figures volts add, in their order.
std::vector<std::string> VoltFigureNames();

}  // namespace brevanto::report
