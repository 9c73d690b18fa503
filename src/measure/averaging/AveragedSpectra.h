#pragma once
// What the spectrum averaging leaves behind: the four running means with
// what the plot's header and show switches need, copied from the signal
// state for the plot and the table, the table itself, and the default names
// of both exports.

#include <array>
#include <string>

#include "engine/SignalState.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"

namespace brevanto {

struct AveragedSpectra {
  std::array<SpectrumRow, 4> Rows{};  // generator left, right; recording device left, right
  bool ShowGenerator = false, ShowRecordingDevice = false;
  // The header: the generator's mode and frequencies, the recording devices.
  bool GeneratorOn = false;
  GeneratorMode Mode = GeneratorMode::None;
  float FreqL = 0, FreqR = 0;
  PerSlot<bool> RecDeviceOpen{};
  PerSlot<std::string> RecDeviceName{};
  int ColorScheme = 0;
};

// The averages as they stand, without the devices' names and the display's
// switches and colours. The caller holds the engine lock: the tick folds new
// spectra into them.
AveragedSpectra CopyAveragedSpectra(const SignalState& s);

// The table: bins 0 .. 1857 of the four averages in dB, always 1860 lines.
std::string AverageCsvText(const std::array<SpectrumRow, 4>& avgSpectra, const std::string& recDeviceName,
                           const FormatSettings& settings);
// Writes the table to `csvFileName`, replacing it; nothing when the name is
// empty. Throws FileError naming the path when it cannot be written.
void WriteAverageCsv(const std::string& csvFileName, const std::array<SpectrumRow, 4>& avgSpectra,
                     const std::string& recDeviceName, const FormatSettings& settings);

// "AveragedSpectrum-" and the stamp: the default name of both exports.
std::string AverageDefaultFileName(const std::string& testStamp);
SaveRequest AverageCsvRequest(const std::string& testStamp);
SaveRequest AverageBitmapRequest(const std::string& testStamp);

}  // namespace brevanto
