#include "measure/averaging/AveragedSpectra.h"

#include "engine/Measurements.h"
#include "files/CsvFields.h"

namespace brevanto {

namespace {

constexpr int AverageRows = 1858;

// i x BinWidthHz in tenths, rounded on the exact decimal product: a binary
// product would turn the halves at bins 250, 750, 1250 and 1750 (2691.65 Hz
// and so on) into ...49999 and round them down.
long long BinFrequencyTenths(int i) { return (i * BinWidthTenThousandthsHz + 500) / 1000; }

}  // namespace

AveragedSpectra CopyAveragedSpectra(const SignalState& s) {
  // Built in place: the averages are copied once, never cleared first.
  return {.Rows = s.AvgSpectra,
          .GeneratorOn = s.GeneratorOn,
          .Mode = s.Mode(),
          .FreqL = s.FreqL,
          .FreqR = s.FreqR,
          .RecDeviceOpen = s.RecDeviceOpen};
}

std::string AverageCsvText(const std::array<SpectrumRow, 4>& avgSpectra, const std::string& recDeviceName,
                           const FormatSettings& settings) {
  const std::string& sep = settings.ListSeparator;
  std::string text = "Frequency" + sep + "Generator-Left" + sep + "Generator-Right" + sep +
                     CsvTextField(recDeviceName + "-Left", settings) + sep +
                     CsvTextField(recDeviceName + "-Right", settings) + CsvLineEnd;
  text += "Hz" + sep + "dB" + sep + "dB" + sep + "dB" + sep + "dB" + CsvLineEnd;
  for (int i = 0; i < AverageRows; ++i) {
    text += CsvNumber(BinFrequencyTenths(i) / 10.0, 1, settings);
    for (const SpectrumRow& row : avgSpectra) text += sep + CsvNumber(LevelDb(row[i]), 2, settings);
    text += CsvLineEnd;
  }
  return text;
}

void WriteAverageCsv(const std::string& csvFileName, const std::array<SpectrumRow, 4>& avgSpectra,
                     const std::string& recDeviceName, const FormatSettings& settings) {
  WriteCsvFile(csvFileName, AverageCsvText(avgSpectra, recDeviceName, settings));
}

std::string AverageDefaultFileName(const std::string& testStamp) { return "AveragedSpectrum-" + testStamp; }

SaveRequest AverageCsvRequest(const std::string& testStamp) {
  return CsvSaveRequest("Save As Text File (*.csv)", AverageDefaultFileName(testStamp));
}

SaveRequest AverageBitmapRequest(const std::string& testStamp) {
  return BitmapSaveRequest(AverageDefaultFileName(testStamp));
}

}  // namespace brevanto
