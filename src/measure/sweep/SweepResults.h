#pragma once
// What a sine sweep leaves behind: the points stored so far with the device
// names, copied for the plot and the table, the table itself, and the
// default names of both exports.

#include <array>
#include <string>

#include <cstdint>

#include "engine/SignalFormat.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "report/CalibrationFile.h"

namespace brevanto {

constexpr int SweepCapacity = 2001;

// The sweep's points and whether it runs: the sine sweep's own. Its steps
// run on the UI thread's status timer, holding the engine lock only for the
// tick's data they read; nothing else touches these.
struct SweepData {
  bool SweepOn = false;
  int32_t SweepPoints = 0;
  std::array<float, SweepCapacity> SweepLevelL{}, SweepLevelR{};
  std::array<float, SweepCapacity> SweepFreqL{}, SweepFreqR{};
};

struct SweepResults {
  int Points = 0;  // entries 0 .. Points-1 are stored points
  std::array<float, SweepCapacity> FreqL{}, FreqR{}, LevelL{}, LevelR{};
  std::string PlaybackDeviceName{};
  std::string RecordingDeviceName{};  // recording device 2, which the sweep measures
  int ColorScheme = 0;                // the display's, for the plot
};

// The sweep's points as they stand, without the device names and the
// colour scheme.
SweepResults CopySweepResults(const SweepData& sweep);

// The sweep as its plot shows it: a point after the first whose frequency is
// exactly 0 is drawn at 10 Hz, and 10 Hz is stored for it, so a table
// written afterwards shows what the plot showed.
SweepResults TakePlottedSweep(SweepData& sweep);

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
