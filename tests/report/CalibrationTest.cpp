// The measuring input's calibration: the files refused (naming the line)
// and read, the deviation between and beyond their points, and a report
// made with a file of known values and a known full-scale voltage.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "ReportFixture.h"
#include "report/CalibrationFile.h"
#include "report/InputCalibration.h"

namespace brevanto::test {
namespace {

using report::CalibrationFile;
using report::Channel;
using report::Channels;

TEST(ParseCalibration, RefusesAMalformedFileNamingTheLineAndWhy) {
  // An empty Message checks only that the text is refused and that the message stays short, as for
  // the 100000-character line.
  struct Case {
    std::string Text;
    const char* Message;
  };
  const Case cases[] = {
      {"20\n1000 0\n", "line 1: expected 'frequency dB [phase]', found '20'"},
      {"20 0 0 0\n1000 0\n", "line 1: expected 'frequency dB [phase]', found '20 0 0 0'"},
      {"Freq(Hz) SPL(dB)\n20 0\n", "line 1: 'Freq(Hz)' is not a number"},
      {"20 0\n1000 x\n", "line 2: 'x' is not a number"},
      {"20 0 deg\n1000 0\n", "line 1: 'deg' is not a number"},
      {"20 nan\n1000 0\n", "line 1: 'nan' is not a number"},
      {"20 -inf\n1000 0\n", "line 1: '-inf' is not a number"},
      {"20 1e999\n1000 0\n", "line 1: '1e999' is not a number"},
      // A decimal comma splits a number in two: four fields, not two.
      {"20,5 -1,2\n", "line 1: expected 'frequency dB [phase]', found '20,5 -1,2'"},
      {"0 1\n1000 0\n", "line 1: the frequency 0 Hz is not above 0"},
      {"-20 1\n1000 0\n", "line 1: the frequency -20 Hz is not above 0"},
      {"* header\n1000 0\n20 1\n", "line 3: frequencies out of order: 20 Hz after 1000 Hz"},
      {"20 0\n20 1\n", "line 2: frequencies out of order: 20 Hz after 20 Hz"},
      {"Sens Factor =-1.2dB\n20 0\nSensitivity = 2 dB\n1000 0\n",
       "line 3: a second sensitivity line (the first is line 1)"},
      {"Sens Factor = loud\n20 0\n1000 0\n",
       "line 1: a sensitivity line needs '= number' in dB (as in 'Sens Factor =-1.2dB')"},
      {"Sensitivity = 12.5 mV/Pa\n20 0\n1000 0\n",
       "line 1: a sensitivity line needs '= number' in dB (as in 'Sens Factor =-1.2dB')"},
      {std::string("20 0\n1000 0\0\n", 13), "line 2: holds a NUL byte: not a text file"},
      {std::string(100000, 'x') + " 0\n", ""},
      {"", "holds 0 point(s); a calibration needs at least two 'frequency dB' lines"},
      {"\"Sens Factor =-1.2dB\"\n* only one\n1000 0\n",
       "holds 1 point(s); a calibration needs at least two 'frequency dB' lines"},
  };
  // The only refusal is a std::invalid_argument; a file that parses is a failure, and any other
  // exception type escapes the test.
  for (const Case& c : cases) {
    try {
      report::ParseCalibration(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text.substr(0, 60);
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      if (*c.Message) {
        EXPECT_EQ(message, c.Message) << c.Text.substr(0, 60);
      }
      // The length bound checks that a very long line is quoted only in part, not echoed whole.
      EXPECT_LT(message.size(), 200u) << "a message quotes the line, not all of it";
    }
  }
}

TEST(ParseCalibration, ReadsThePointsSensitivityAndPhaseAsTheFilesWriteThem) {
  struct Case {
    const char* Name;
    const char* Text;
    size_t Points;
    double SensitivityDb, FirstHz, FirstDb, LastDb;
    std::optional<double> FirstDegrees;
  };
  // Each row gives the expected point count, the sensitivity, the first point's frequency and dB,
  // the last point's dB, and the first point's phase in degrees. The phase is nullopt when the
  // first line has only two fields.
  const Case cases[] = {
      {"QuotedSensitivityFirst", "\"Sens Factor =-1.2dB, SERNO: 8012345\"\n10 -3.5 12\n1000 0\n20000 +1.5\n", 3, -1.2,
       10, -3.5, 1.5, 12},
      {"CommentsBlanksAndWindowsLineEnds", "* made by hand\r\n# freq dB\r\n\r\n  20\t-0.25\r\n1e3 0\r\n", 2, 0, 20,
       -0.25, 0, std::nullopt},
      {"CommasAndSemicolons", "20,1.5,-10\n100;0.5\n1000 , 0\n", 3, 0, 20, 1.5, 0, -10},
      {"SensitivityAfterThePoints", "20 0\n1000 1\nsensitivity=3.5 dB\n", 2, 3.5, 20, 0, 1, std::nullopt},
      {"SensitivityInVoltsIsAComment", "* Sensitivity = 12.5 mV/Pa\n20 0\n1000 1\n", 2, 0, 20, 0, 1, std::nullopt},
      {"ACommentThatMentionsSensors", "# Sensor: ACME 1\n20 0\n1000 1\n", 2, 0, 20, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const CalibrationFile file = report::ParseCalibration(c.Text);
    ASSERT_EQ(file.Points.size(), c.Points) << c.Name;
    EXPECT_DOUBLE_EQ(file.SensitivityDb, c.SensitivityDb) << c.Name;
    EXPECT_DOUBLE_EQ(file.Points.front().Hz, c.FirstHz) << c.Name;
    EXPECT_DOUBLE_EQ(file.Points.front().Db, c.FirstDb) << c.Name;
    EXPECT_DOUBLE_EQ(file.Points.back().Db, c.LastDb) << c.Name;
    // Degrees is optional: equal to nullopt when the line has no third column.
    EXPECT_EQ(file.Points.front().Degrees, c.FirstDegrees) << c.Name;
  }
}

TEST(CalibrationFile, IsLinearInDbOverLogFrequencyAndHeldBeyondItsEnds) {
  // There are three points, 0 dB at 100 Hz, 10 dB at 1 kHz and -2 dB at 10 kHz. 316.23 Hz lies
  // halfway between the first two on a log scale, so it reads 5 dB. 3162.28 Hz lies halfway
  // between the last two, so it reads (10 - 2) / 2 = 4 dB.
  const CalibrationFile file = report::ParseCalibration("100 0\n1000 10\n10000 -2\n");
  struct Case {
    double Hz, Db;
  };
  for (const Case c : {Case{1, 0}, Case{0, 0}, Case{-5, 0}, Case{100, 0}, Case{316.22776601683796, 5}, Case{1000, 10},
                       Case{3162.2776601683795, 4}, Case{10000, -2}, Case{96000, -2},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    // Below 100 Hz, including 0, negative and NaN frequencies, the first point's 0 dB is held.
    // Above 10 kHz the last point's -2 dB is held.
    EXPECT_NEAR(file.DbAt(c.Hz), c.Db, 1e-9) << c.Hz;
  }
}

TEST(ReadCalibration, SaysWhyAFileCanNotBeRead) {
  // Both a path that does not exist and a directory must be refused with std::invalid_argument.
  for (const char* path : {"/nonexistent/cal.txt", "/"}) {
    EXPECT_THROW(report::ReadCalibration(path), std::invalid_argument) << path;
  }
}

// Frequencies of the response curve, where the file's own values must show.
std::vector<double> GridFrequencies() {
  std::vector<double> hz;
  // Points are 1/24 octave apart from 20 Hz: k = 96 gives 20 * 2^4 = 320 Hz, and k = 230 gives
  // about 15.3 kHz.
  for (int k : {0, 30, 96, 135, 190, 230}) hz.push_back(20 * std::exp2(k / 24.0));
  return hz;
}

class ReportInput : public ::testing::Test {
 protected:
  // The function-local static analyses the default cable once for all tests in the fixture. Tests
  // that change a report copy it first.
  static const report::Report& Analysed() {
    static const report::Report r = ReportOf(DefaultCable());
    return r;
  }
  static double CurveAt(const report::Report& r, const char* name, Channel c, double hz) {
    const report::Curve* curve = r.FindCurve(name, c);
    EXPECT_NE(curve, nullptr) << name;
    if (!curve) return 0;
    for (const report::CurvePoint& p : curve->Points) {
      // A point counts as a match within a relative error of 1e-6, so the asked frequency must lie
      // on the curve's own grid. After a failure the function returns 0.
      if (std::abs(p.Hz / hz - 1) < 1e-6) return p.Value;
    }
    ADD_FAILURE() << name << " has no point at " << hz << " Hz";
    return 0;
  }
};

TEST_F(ReportInput, TheFilesValueAtAFrequencyMovesTheResponseThereByThatMuch) {
  // The -1.2 dB sensitivity line is included, yet the expected shift below is only the file's
  // per-frequency value.
  std::string text = "\"Sens Factor =-1.2dB\"\n";
  const double values[] = {-2.5, 1.25, 0, 0.75, -4, 6};
  for (size_t i = 0; i < GridFrequencies().size(); ++i) {
    // Each file point sits on a grid frequency, so the curve there must move by that point's own
    // value, not by a blend with its neighbours.
    text += report::FigureNumber(GridFrequencies()[i], 17) + " " + report::FigureNumber(values[i]) + "\n";
  }
  report::Report r = Analysed();
  // The second member is the optional full-scale voltage; nullopt adds no volt-based figures.
  report::ApplyInputCalibration(r, {report::ParseCalibration(text), std::nullopt});
  for (Channel c : Channels) {
    for (size_t i = 0; i < GridFrequencies().size(); ++i) {
      const double hz = GridFrequencies()[i];
      // The corrected curve is the uncorrected one minus the file's value, while response_raw
      // keeps the uncorrected values exactly.
      EXPECT_NEAR(CurveAt(r, "response", c, hz), CurveAt(Analysed(), "response", c, hz) - values[i], 0.05) << hz;
      EXPECT_EQ(CurveAt(r, "response_raw", c, hz), CurveAt(Analysed(), "response", c, hz)) << hz;
    }
  }
  // The uncorrected curve follows the corrected one, and nothing else moves.
  ASSERT_EQ(r.Curves.size(), Analysed().Curves.size() + 2);
  EXPECT_EQ(r.Curves[0].Name, "response");
  EXPECT_EQ(r.Curves[1].Name, "response_raw");
  EXPECT_EQ(r.Figures.size(), Analysed().Figures.size());
}

TEST_F(ReportInput, TheResponseFiguresAreReadFromTheCorrectedCurve) {
  report::Report flat = Analysed(), dipped = Analysed();
  // A chain 3 dB hot everywhere changes no figure against 1 kHz; one that
  // dips 4 dB at 5 kHz shows the flat cable 4 dB above 1 kHz there.
  report::ApplyInputCalibration(flat, {report::ParseCalibration("10 3\n20000 3\n"), std::nullopt});
  report::ApplyInputCalibration(dipped, {report::ParseCalibration("20 0\n1000 0\n5000 -4\n10000 0\n"), std::nullopt});
  for (Channel c : Channels) {
    for (const char* name : {"response_plus", "response_minus"}) {
      EXPECT_NEAR(flat.Find(name, c)->Value, Analysed().Find(name, c)->Value, 0.05) << name;
    }
    EXPECT_NEAR(dipped.Find("response_plus", c)->Value, 4, 0.2);
    EXPECT_EQ(dipped.Find("response_plus", c)->Rating, report::Grade::Poor);
  }
}

TEST_F(ReportInput, FullScaleVoltsAddLevelsAndNoiseInDbuAndDbvLessTheChain) {
  struct Case {
    const char* Name;
    std::optional<CalibrationFile> Chain;
    // For the second row, -0.7 = -1.2 dB sensitivity + 0.5 dB deviation at 1 kHz.
    double ChainDb;  // sensitivity and deviation at 1 kHz
  };
  const Case cases[] = {
      {"NoChain", std::nullopt, 0},
      {"ChainWithSensitivity", report::ParseCalibration("Sens Factor =-1.2dB\n100 0\n1000 0.5\n10000 3\n"), -0.7},
  };
  // Worked through: 20 log10(1.228 / 0.7746) = 4.00 dB and 20 log10(1.228) = 1.78 dB. So a -3 dB
  // level reads +1.00 dBu without a chain and +1.70 dBu with one.
  constexpr double Volts = 1.228;
  for (const Case& c : cases) {
    report::Report r = Analysed();
    report::ApplyInputCalibration(r, {c.Chain, Volts});
    for (Channel ch : Channels) {
      const double level = r.Find("level", ch)->Value, noise = r.Find("noise", ch)->Value;
      EXPECT_NEAR(r.Find("level_dbu", ch)->Value, level + 20 * std::log10(Volts / 0.7746) - c.ChainDb, 0.02) << c.Name;
      EXPECT_NEAR(r.Find("level_dbv", ch)->Value, level + 20 * std::log10(Volts) - c.ChainDb, 0.02) << c.Name;
      EXPECT_NEAR(r.Find("noise_dbu", ch)->Value, noise + 20 * std::log10(Volts / 0.7746) - c.ChainDb, 0.02) << c.Name;
      EXPECT_EQ(r.Find("noise_dbv", ch)->Unit, "dBV(A)");
    }
    // Eight new figures are added: level and noise, each in dBu and dBV, on two channels. They are
    // appended after every existing figure.
    EXPECT_EQ(r.Figures.size(), Analysed().Figures.size() + 8) << c.Name;
    EXPECT_EQ(r.Figures[Analysed().Figures.size()].Key(), "level_dbu_left") << "the volts come last";
  }
}

TEST(ApplyInputCalibration, LeavesARefusedReportAsItIs) {
  report::Report refused;
  refused.Refusal = "Nothing comes back.";
  // A refused report gains no figures or curves, even when both a file and a voltage are given.
  report::ApplyInputCalibration(refused, {report::ParseCalibration("20 1\n1000 2\n"), 2.0});
  EXPECT_TRUE(refused.Figures.empty());
  EXPECT_TRUE(refused.Curves.empty());
}

TEST(FullScaleVolts, TakesOnlyAVoltageAReportCanUse) {
  // The accepted range includes both 1e-6 V and 1000 V. Zero, negative values, anything above
  // 1000, infinity and NaN are rejected.
  for (double v : {1e-6, 0.7746, 1000.0}) EXPECT_TRUE(report::IsFullScaleVolts(v)) << v;
  for (double v :
       {0.0, -1.0, 1000.5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(report::IsFullScaleVolts(v)) << v;
  }
}

}  // namespace
}  // namespace brevanto::test
