#pragma once
// What a sine sweep leaves behind: the points stored so far with the device
// names, copied from the signal state for the plot and the table, the table
// itself, and the default names of both exports.

#include <array>
#include <string>

#include "engine/SignalState.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "report/CalibrationFile.h"

namespace brevanto {

struct SweepResults {
  int Points = 0;  // entries 0 .. Points-1 are stored points
  std::array<float, SweepCapacity> FreqL{}, FreqR{}, LevelL{}, LevelR{};
  std::string PlaybackDeviceName;
  std::string RecordingDeviceName;  // recording device 2, which the sweep measures
  int ColorScheme = 0;
};

// The sweep as it stands. The caller holds the engine lock.
SweepResults CopySweepResults(const SignalState& s);

// The sweep as its plot shows it: a point after the first whose frequency is
// exactly 0 is drawn at 10 Hz, and 10 Hz is stored for it, so a table
// written afterwards shows what the plot showed. The caller holds the lock.
SweepResults TakePlottedSweep(SignalState& s);

// The levels less a measuring chain's deviation at each point's frequency,
// so the table, the plot and the JSON show the device, not the chain.
void CalibrateSweep(SweepResults& sweep, const report::CalibrationFile& chain);

// The table: points 1 .. Points-1 of the left channel (point 0 is not
// written), with the recording device's name in the header.
std::string SweepCsvText(const SweepResults& sweep, const FormatSettings& settings);
// Writes the table to `csvFileName`, replacing it; nothing when the name is
// empty. Throws FileError naming the path when it cannot be written.
void WriteSweepCsv(const std::string& csvFileName, const SweepResults& sweep, const FormatSettings& settings);

// "SineSweep-" and the stamp: the default name of both exports.
std::string SweepDefaultFileName(const std::string& testStamp);
SaveRequest SweepCsvRequest(const std::string& testStamp);
SaveRequest SweepBitmapRequest(const std::string& testStamp);

}  // namespace brevanto
