#pragma once
// The report and sweep windows' choice of the measuring input's
// calibration, without the windows: a calibration file and a full-scale
// voltage per recording device, remembered in the settings by the device's
// name (files/InputSettings.h) and loaded again when that device is
// measured. Every file and value is checked as it is chosen; one that can
// not be used is told and changes nothing. On the window's thread.

#include <optional>
#include <string>

#include "engine/Prompter.h"
#include "report/InputCalibration.h"

namespace brevanto {

class InputChoice {
 public:
  explicit InputChoice(Prompter& prompter) : prompter_(prompter) {}

  // The recording device measured from now on, and its remembered choice.
  // A remembered file that can no longer be used is told once and left
  // out; the setting stays, for when the file is back.
  void SetDevice(const std::string& device);
  const std::string& Device() const { return device_; }

  // A calibration file for the device: read, checked and remembered. An
  // empty path removes the calibration. False when the file can not be used.
  bool ChooseCalibration(const std::string& path);
  // The full-scale voltage as typed, with the window's decimal separator;
  // blank removes it. False when the text is no voltage the report takes.
  bool SetFullScale(const std::string& text, const std::string& decimalSeparator);

  const report::InputCalibration& Input() const { return input_; }
  // The calibration file's name as the report states it; empty for none.
  std::string CalibrationName() const;
  const std::string& CalibrationPath() const { return path_; }
  // The voltage as the window shows it; empty for none.
  std::string FullScaleText(const std::string& decimalSeparator) const;

 private:
  std::optional<report::CalibrationFile> Read(const std::string& path);
  void Remember();

  Prompter& prompter_;
  std::string device_;
  std::string path_;
  report::InputCalibration input_;
};

}  // namespace brevanto
