#pragma once
// The CSV tables of the sine sweep and of the averaged spectrum. Fields are
// separated by the locale's list separator, numbers carry its decimal
// separator, lines end in CR LF and there is no byte-order mark.
//
// The texts are built first and written in one go, so a failed save leaves
// any earlier file of that name as it was and never a partial table.

#include <array>
#include <string>

#include "engine/SignalState.h"
#include "files/NumberFormat.h"

namespace brevanto {

// The sweep as it stands: points 1 .. SweepPoints-1 of the left channel
// (point 0 is not written), with RecDeviceName[2] in the header.
std::string SweepCsvText(const SignalState& s, const FormatSettings& settings);
// The four averaged spectra, bins 0 .. 1857: always 1860 lines.
std::string AverageCsvText(const std::array<SpectrumRow, 4>& avgSpectra, const std::string& recDeviceName,
                           const FormatSettings& settings);

// Write the tables to `csvFileName`, replacing it; nothing when the name is
// empty. Throw FileError naming the path when the file can not be written.
void WriteSweepCsv(const std::string& csvFileName, const SignalState& s, const FormatSettings& settings);
void WriteAverageCsv(const std::string& csvFileName, const std::array<SpectrumRow, 4>& avgSpectra,
                     const std::string& recDeviceName, const FormatSettings& settings);

}  // namespace brevanto
