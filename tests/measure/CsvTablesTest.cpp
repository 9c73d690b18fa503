// The tables of the sweep and of the averaged spectrum, and their files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>

#include "FileBytes.h"
#include "TempDir.h"
#include "files/OutputFile.h"
#include "measure/averaging/AveragedSpectra.h"
#include "measure/sweep/SweepResults.h"

namespace brevanto {
namespace {

using test::Entries;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Splits the text at each CR LF into lines without their terminators, and fails the test if
// anything follows the last CR LF. Empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line, the last included, ends in CR LF";
  return lines;
}

// Fills the points from index 0 upward and counts them in Points, with "X" as the device name.
// That name gives the "Response-X" headers below.
SweepResults SweepOf(std::initializer_list<std::pair<float, float>> points) {
  SweepResults s;
  s.RecordingDeviceName = "X";
  for (const auto& [freq, level] : points) {
    s.FreqL[s.Points] = freq;
    s.LevelL[s.Points] = level;
    ++s.Points;
  }
  return s;
}

// Point 0 (20 Hz) is left out of the file. 16000 gives 20·log10(16000/32767) ≈ -6.2 dB. Both 0 and
// 0.032767 (32767 × 1e-6) give the -120 dB floor. The German locale switches to ';' and a decimal
// comma.
TEST(SweepCsv, LinesInPointAndCommaLocales) {
  const SweepResults s = SweepOf({{20, 5}, {1000, 16000}, {2000, 0}, {3000, 0.032767f}});
  EXPECT_EQ(Lines(SweepCsvText(s, FormatSettingsFor("en_US.UTF-8"))),
            (std::vector<std::string>{"Frequency,Response-X,Response-X", "Hz,Units,dB", "1000,16000,-6.2",
                                      "2000,0,-120.0", "3000,0,-120.0"}));
  EXPECT_EQ(Lines(SweepCsvText(s, FormatSettingsFor("de_DE.UTF-8"))),
            (std::vector<std::string>{"Frequency;Response-X;Response-X", "Hz;Units;dB", "1000;16000;-6,2",
                                      "2000;0;-120,0", "3000;0;-120,0"}));
}

// With zero or one point only the two header lines remain, because index 0 is skipped. With two
// points the third line is the second point.
TEST(SweepCsv, PointZeroIsNeverWritten) {
  const FormatSettings fs = FormatSettingsFor("C");
  EXPECT_EQ(Lines(SweepCsvText(SweepOf({}), fs)).size(), 2u);
  EXPECT_EQ(Lines(SweepCsvText(SweepOf({{20, 100}}), fs)).size(), 2u);
  const auto two = Lines(SweepCsvText(SweepOf({{20, 100}, {21, 16000}}), fs));
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[2], "21,16000,-6.2");
}

// A name holding quotes and the separator is quoted as a whole, with each inner quote doubled.
TEST(SweepCsv, DeviceNameHoldingTheSeparatorStaysOneField) {
  SweepResults s = SweepOf({});
  s.RecordingDeviceName = "Card \"A\", rear";
  EXPECT_EQ(Lines(SweepCsvText(s, FormatSettingsFor("C")))[0],
            "Frequency,\"Response-Card \"\"A\"\", rear\",\"Response-Card \"\"A\"\", rear\"");
}

// Rows 0 and 1 are the generator columns and rows 2 and 3 the recording device. In bin 1, 1 gives
// -90.31 and 100 gives -50.31 against 32767. NaN in bin 2 falls to the -120.00 floor like zero.
// There are 1858 bins at 10.7666 Hz, so the last, 1857, is 19993.6 Hz.
TEST(AverageCsv, FixedRowsFloorAndFrequencyColumn) {
  std::array<SpectrumRow, 4> avg{};
  avg[0][1] = 1;
  avg[1][1] = 100;
  avg[2][1] = 16000;
  avg[3][1] = 0;
  avg[0][2] = NAN;
  avg[1][2] = 0.032767f;
  const auto lines = Lines(AverageCsvText(avg, "Mic", FormatSettings{".", ";"}));
  ASSERT_EQ(lines.size(), 1860u);
  EXPECT_EQ(lines[0], "Frequency;Generator-Left;Generator-Right;Mic-Left;Mic-Right");
  EXPECT_EQ(lines[1], "Hz;dB;dB;dB;dB");
  EXPECT_EQ(lines[2], "0.0;-120.00;-120.00;-120.00;-120.00");
  EXPECT_EQ(lines[3], "10.8;-90.31;-50.31;-6.23;-120.00");
  EXPECT_EQ(lines[4], "21.5;-120.00;-120.00;-120.00;-120.00");
  EXPECT_EQ(lines[2 + 250].substr(0, 7), "2691.7;");  // 250 x 10.7666 = 2691.65 exactly
  EXPECT_EQ(lines[1859].substr(0, 8), "19993.6;");

  const auto de = Lines(AverageCsvText(avg, "Mic", FormatSettingsFor("de_DE.UTF-8")));
  EXPECT_EQ(de[3], "10,8;-90,31;-50,31;-6,23;-120,00");
}

// The written file must be byte for byte the built text and must replace the old content. No other
// file may be left in the folder.
TEST(CsvFile, WrittenAsBuiltReplacingAnOldOne) {
  TempDir dir;
  const std::string path = dir / "AveragedSpectrum-x.csv";
  WriteFile(path, "old content");
  std::array<SpectrumRow, 4> avg{};
  const FormatSettings fs = FormatSettingsFor("C");
  WriteAverageCsv(path, avg, "Mic", fs);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes, AverageCsvText(avg, "Mic", fs));
  EXPECT_EQ(bytes.substr(0, 9), "Frequency");  // no byte-order mark
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"AveragedSpectrum-x.csv"});

  // An empty path, as when no name was chosen, returns without writing.
  WriteSweepCsv("", SweepOf({}), fs);  // no name chosen: nothing happens
  EXPECT_EQ(Entries(dir.Path()).size(), 1u);
}

// One path has a missing folder, and the other has a plain file where a folder should be. Each
// must throw FileError naming the path and create nothing.
TEST(CsvFile, UnwritablePathRaisesErrorNamingItAndLeavesNoFile) {
  TempDir dir;
  WriteFile(dir / "plain", "");
  const FormatSettings fs = FormatSettingsFor("C");
  for (const std::string& path : {dir / "missing/out.csv", dir / "plain/out.csv"}) {
    try {
      WriteSweepCsv(path, SweepOf({}), fs);
      ADD_FAILURE() << "no error for " << path;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"plain"});
}

// Lowering RLIMIT_FSIZE to 4096 bytes makes the write fail part way. SIGXFSZ is ignored so the
// process is not killed and the write reports an error instead. Both are restored before the
// checks.
TEST(CsvFile, FailureWhileWritingKeepsTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir / "out.csv";
  WriteFile(path, "earlier results");
  std::array<SpectrumRow, 4> avg{};
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = 4096;  // far below the table's size
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &lowered);
  EXPECT_THROW(WriteAverageCsv(path, avg, "Mic", FormatSettingsFor("C")), FileError);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  // The old content survives intact, and no second file is left beside it.
  EXPECT_EQ(ReadFile(path), "earlier results");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"out.csv"});
}

// Each default name is the measurement's prefix joined to the given stamp with a hyphen.
TEST(DefaultFileNames, MeasurementNameAndStamp) {
  EXPECT_EQ(SweepDefaultFileName("S"), "SineSweep-S");
  EXPECT_EQ(AverageDefaultFileName("S"), "AveragedSpectrum-S");
}

}  // namespace
}  // namespace brevanto
