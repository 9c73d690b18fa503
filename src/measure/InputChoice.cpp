/*
 * Keeps the device being measured, its calibration path and the resulting input calibration.
 * SetDevice loads the remembered choice, while ChooseCalibration and SetFullScale check a new
 * value before storing it. After each change, Remember writes both values back under the device's
 * name.
 */
#include "measure/InputChoice.h"

#include <filesystem>
#include <stdexcept>

#include "files/InputSettings.h"
#include "measure/DecimalText.h"

namespace brevanto {

std::optional<report::CalibrationFile> InputChoice::Read(const std::string& path) {
  try {
    return report::ReadCalibration(path);
  } catch (const std::invalid_argument& e) {
    prompter_.Message("The calibration file " + path + " can not be used: " + e.what());
    return std::nullopt;
  }
}

void InputChoice::Remember() {
  // Before SetDevice has named a device, choices are kept in memory only.
  if (device_.empty()) return;
  WriteInputSetting(device_, {path_, input_.FullScaleVolts}, prompter_);
}

void InputChoice::SetDevice(const std::string& device) {
  // Naming the same device again does nothing, so the file is not read again and a message about
  // it is not repeated.
  if (device == device_) return;
  device_ = device;
  const InputSetting kept = ReadInputSetting(device);
  path_ = kept.CalibrationPath;
  // A file that fails to read is reported, and Chain stays empty, yet path_ keeps the remembered
  // path. CalibrationPath still returns that path while CalibrationName returns "".
  input_.Chain = path_.empty() ? std::nullopt : Read(path_);
  // A remembered voltage outside the range the report accepts is dropped without a message.
  input_.FullScaleVolts =
      kept.FullScaleVolts && report::IsFullScaleVolts(*kept.FullScaleVolts) ? kept.FullScaleVolts : std::nullopt;
}

bool InputChoice::ChooseCalibration(const std::string& path) {
  if (path.empty()) {
    path_.clear();
    input_.Chain.reset();
  } else {
    std::optional<report::CalibrationFile> chain = Read(path);
    // On failure the previous path and chain stay as they were, and nothing is remembered.
    if (!chain) return false;
    path_ = path;
    input_.Chain = std::move(chain);
  }
  Remember();
  return true;
}

bool InputChoice::SetFullScale(const std::string& text, const std::string& decimalSeparator) {
  if (text.find_first_not_of(" \t") == std::string::npos) {
    input_.FullScaleVolts.reset();
  } else {
    const std::optional<double> volts = ParseDecimalText(text, decimalSeparator);
    if (!volts || !report::IsFullScaleVolts(*volts)) {
      prompter_.Message("The full-scale voltage '" + text + "' is not one: give the RMS volts of a 0 dBFS sine at " +
                        "the input, " + report::FullScaleVoltsRange + ".");
      return false;
    }
    input_.FullScaleVolts = volts;
  }
  Remember();
  return true;
}

std::string InputChoice::CalibrationName() const {
  // The name without its folder, so "/cal/mic.txt" gives "mic.txt".
  return input_.Chain ? std::filesystem::path(path_).filename().string() : "";
}

std::string InputChoice::FullScaleText(const std::string& decimalSeparator) const {
  return input_.FullScaleVolts ? report::FigureNumber(*input_.FullScaleVolts, 6, decimalSeparator) : "";
}

}  // namespace brevanto
