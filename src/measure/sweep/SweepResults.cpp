/*
 * Copies the sweep's raw columns into SweepResults with the point count clamped to the arrays,
 * patches zero frequencies before a plotted copy, takes a calibration chain's deviation out of the
 * levels, and renders the CSV table and its save requests. TakePlottedSweep changes SweepData
 * itself before copying, so every later copy sees the same patched frequencies. CalibrateSweep
 * works on a SweepResults copy and leaves SweepData as it was.
 */
#include "measure/sweep/SweepResults.h"

#include <algorithm>
#include <cmath>

#include "engine/Measurements.h"
#include "files/CsvFields.h"
#include "measure/sweep/SweepGrid.h"

namespace brevanto {

namespace {

// Point 0 is skipped, so a zero first frequency stays 0; the plot draws that point at its left
// edge anyway.
void StoreZeroFrequenciesAsFirst(std::array<float, SweepCapacity>& frequencies, int points) {
  for (int k = 1; k < points; ++k) {
    if (frequencies[k] == 0) frequencies[k] = SweepFirstHz;
  }
}

}  // namespace

// A negative count becomes 0 points and one above SweepCapacity becomes SweepCapacity, so no loop
// over Points runs past the arrays.
SweepResults CopySweepResults(const SweepData& sweep) {
  // Built in place: the points are copied once, never cleared first.
  return {.Points = std::clamp(sweep.SweepPoints, 0, SweepCapacity),
          .FreqL = sweep.SweepFreqL,
          .FreqR = sweep.SweepFreqR,
          .LevelL = sweep.SweepLevelL,
          .LevelR = sweep.SweepLevelR};
}

SweepResults TakePlottedSweep(SweepData& sweep) {
  const int points = std::clamp(sweep.SweepPoints, 0, SweepCapacity);
  StoreZeroFrequenciesAsFirst(sweep.SweepFreqL, points);
  StoreZeroFrequenciesAsFirst(sweep.SweepFreqR, points);
  return CopySweepResults(sweep);
}

void CalibrateSweep(SweepResults& sweep, const report::CalibrationFile& chain) {
  const auto calibrate = [&](std::array<float, SweepCapacity>& levels, const std::array<float, SweepCapacity>& freq) {
    for (int i = 0; i < sweep.Points; ++i) {
      // For example, a chain deviation of +6 dB gives a factor of 10^(-6/20), about 0.501, which
      // halves the level; DbAt is read at each point's own frequency.
      levels[i] = static_cast<float>(levels[i] * std::pow(10.0, -chain.DbAt(freq[i]) / 20));
    }
  };
  calibrate(sweep.LevelL, sweep.FreqL);
  calibrate(sweep.LevelR, sweep.FreqR);
}

std::string SweepCsvText(const SweepResults& sweep, const FormatSettings& settings) {
  const std::string& sep = settings.ListSeparator;
  const std::string response = CsvTextField("Response-" + sweep.RecordingDeviceName, settings);
  // Both level columns share one header; the second line gives their units: the raw level, then
  // dB.
  std::string text = "Frequency" + sep + response + sep + response + CsvLineEnd;
  text += "Hz" + sep + "Units" + sep + "dB" + CsvLineEnd;
  // Column 2 is the raw level with 0 decimals and column 3 its LevelDb with 1. With 0 or 1 points,
  // only the two header lines are written.
  for (int i = 1; i < sweep.Points; ++i) {
    text += CsvNumber(sweep.FreqL[i], 0, settings) + sep + CsvNumber(sweep.LevelL[i], 0, settings) + sep +
            CsvNumber(LevelDb(sweep.LevelL[i]), 1, settings) + CsvLineEnd;
  }
  return text;
}

void WriteSweepCsv(const std::string& csvFileName, const SweepResults& sweep, const FormatSettings& settings) {
  WriteCsvFile(csvFileName, SweepCsvText(sweep, settings));
}

std::string SweepDefaultFileName(const std::string& testStamp) { return "SineSweep-" + testStamp; }

SaveRequest SweepCsvRequest(const std::string& testStamp) {
  // The title ends in " - " with nothing after it: the dialog's own title.
  return CsvSaveRequest("Save As Text File (*.csv) - ", SweepDefaultFileName(testStamp));
}

SaveRequest SweepBitmapRequest(const std::string& testStamp) {
  return BitmapSaveRequest(SweepDefaultFileName(testStamp));
}

}  // namespace brevanto
