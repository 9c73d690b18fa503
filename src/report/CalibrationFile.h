#pragma once
// A measuring chain's calibration file (a measurement microphone's, an
// interface input's): its deviation from flat, in the text form such files
// come in. One "frequency dB [phase]" line per point, fields separated by
// blanks, tabs, commas or semicolons, numbers with a decimal point; lines
// that start with '*', '#' or '"' and blank lines are comments. A line that
// begins (after those marks) with "Sens" and holds "= number" gives the
// chain's sensitivity in dB ("Sens Factor =-1.2dB", "Sensitivity = 3 dB"),
// inside a comment too, as the files put it in their quoted first line.
// No engine, no Qt; any thread.

#include <optional>
#include <string>
#include <vector>

namespace brevanto::report {

struct CalibrationPoint {
  double Hz, Db;
  std::optional<double> Degrees;  // read and checked, not applied
};

struct CalibrationFile {
  std::vector<CalibrationPoint> Points;  // rising frequency, at least two
  double SensitivityDb = 0;

  // The deviation at `hz`: linear in dB over log frequency between the
  // points, the first or last point's value outside them.
  double DbAt(double hz) const;
};

// Larger files are refused unread: no calibration holds megabytes.
constexpr size_t MaxCalibrationBytes = 4 << 20;

// Throws std::invalid_argument naming the line ("line 7: ...") of a
// malformed line, a point out of order or a second sensitivity, or saying
// that fewer than two points were found.
CalibrationFile ParseCalibration(const std::string& text);

// The file at `path`, read and parsed; std::invalid_argument as above, or
// saying why it could not be read.
CalibrationFile ReadCalibration(const std::string& path);

}  // namespace brevanto::report
