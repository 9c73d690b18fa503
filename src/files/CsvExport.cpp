#include "files/CsvExport.h"

#include <algorithm>

#include "engine/Measurements.h"
#include "files/AtomicFile.h"

namespace brevanto {

namespace {

constexpr const char* LineEnd = "\r\n";
// Digits enough that only the decimals decide the rounding.
constexpr int CsvPrecision = 15;
constexpr int AverageRows = 1858;

// A device name holding the separator, a quote or a line break is quoted as
// CSV readers expect, so it stays one field; plain names stay as they are.
std::string TextField(const std::string& text, const FormatSettings& settings) {
  const bool needsQuotes = text.find(settings.ListSeparator) != std::string::npos ||
                           text.find_first_of("\"\r\n") != std::string::npos;
  if (!needsQuotes) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Number(double value, int decimals, const FormatSettings& settings) {
  return FormatFixed(value, CsvPrecision, decimals, settings);
}

// i x BinWidthHz in tenths, rounded on the exact decimal product: a binary
// product would turn the halves at bins 250, 750, 1250 and 1750 (2691.65 Hz
// and so on) into ...49999 and round them down.
long long BinFrequencyTenths(int i) { return (i * BinWidthTenThousandthsHz + 500) / 1000; }

}  // namespace

std::string SweepCsvText(const SignalState& s, const FormatSettings& settings) {
  const std::string& sep = settings.ListSeparator;
  const std::string response = TextField("Response-" + s.RecDeviceName[2], settings);
  std::string text = "Frequency" + sep + response + sep + response + LineEnd;
  text += "Hz" + sep + "Units" + sep + "dB" + LineEnd;
  const int points = std::min<int>(s.SweepPoints, SweepCapacity);
  for (int i = 1; i < points; ++i) {
    text += Number(s.SweepFreqL[i], 0, settings) + sep + Number(s.SweepLevelL[i], 0, settings) + sep +
            Number(LevelDb(s.SweepLevelL[i]), 1, settings) + LineEnd;
  }
  return text;
}

std::string AverageCsvText(const std::array<SpectrumRow, 4>& avgSpectra, const std::string& recDeviceName,
                           const FormatSettings& settings) {
  const std::string& sep = settings.ListSeparator;
  std::string text = "Frequency" + sep + "Generator-Left" + sep + "Generator-Right" + sep +
                     TextField(recDeviceName + "-Left", settings) + sep +
                     TextField(recDeviceName + "-Right", settings) + LineEnd;
  text += "Hz" + sep + "dB" + sep + "dB" + sep + "dB" + sep + "dB" + LineEnd;
  for (int i = 0; i < AverageRows; ++i) {
    text += Number(BinFrequencyTenths(i) / 10.0, 1, settings);
    for (const SpectrumRow& row : avgSpectra) text += sep + Number(LevelDb(row[i]), 2, settings);
    text += LineEnd;
  }
  return text;
}

void WriteSweepCsv(const std::string& csvFileName, const SignalState& s, const FormatSettings& settings) {
  if (csvFileName.empty()) return;
  ReplaceFileContent(csvFileName, SweepCsvText(s, settings));
}

void WriteAverageCsv(const std::string& csvFileName, const std::array<SpectrumRow, 4>& avgSpectra,
                     const std::string& recDeviceName, const FormatSettings& settings) {
  if (csvFileName.empty()) return;
  ReplaceFileContent(csvFileName, AverageCsvText(avgSpectra, recDeviceName, settings));
}

}  // namespace brevanto
