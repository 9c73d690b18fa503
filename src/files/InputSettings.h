#pragma once
// What the windows remember of each recording device as a measuring input:
// its calibration file and the RMS volts of its full-scale sine. Kept in
// the same settings file as Settings.h's three values, beside them under
// "Input Calibration" (a list of devices by name), written when the user
// changes them. The three values are not touched.

#include <optional>
#include <string>

#include "engine/Prompter.h"

namespace brevanto {

struct InputSetting {
  std::string CalibrationPath;           // empty: none
  std::optional<double> FullScaleVolts;  // finite and above 0 when read back

  bool Empty() const { return CalibrationPath.empty() && !FullScaleVolts; }
};

// What is kept for `device`: empty when nothing is, or when the file holds
// nothing usable for it (a voltage that is no number is left out).
InputSetting ReadInputSetting(const std::string& device);

// Keeps `setting` for `device`, an empty one forgetting the device. A file
// that can not be written is reported through `prompter`.
void WriteInputSetting(const std::string& device, const InputSetting& setting, Prompter& prompter);

}  // namespace brevanto
