/*
 * Parses a measuring chain's calibration text: at most one sensitivity line, then 'frequency dB
 * [phase]' lines in strictly rising frequency, with lines that are empty or start with '*', '#' or
 * '"' taken as comments. Every error throws std::invalid_argument, and parse errors start with the
 * line number. ReadCalibration loads a file in 64 KiB blocks up to MaxCalibrationBytes and hands
 * the text to ParseCalibration. DbAt then interpolates the points, linear in dB against log
 * frequency, and holds the end values beyond them.
 */
#include "report/CalibrationFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "report/ReportRecord.h"

namespace brevanto::report {

namespace {

[[noreturn]] void Fail(int line, const std::string& why) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
}

// '\n' is missing because getline has already removed it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// Runs of separators count as one, so "100, 1.5" and "100 1.5" give the same two fields.
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == ';'; }
bool IsCommentMark(char c) { return c == '*' || c == '#' || c == '"'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A finite number at the start of `s`, which is moved past it.
std::optional<double> LeadingNumber(std::string_view& s) {
  double v = 0;
  // from_chars takes no '+', which some files write before positive values.
  const char* first = s.data() + (!s.empty() && s.front() == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  // from_chars accepts "inf" and "nan", and isfinite turns them away here.
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  // Measured from the original start, so a skipped '+' is consumed as well.
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return v;
}

std::string Shown(std::string_view s) {
  std::string text;
  // Shows at most 40 characters, with non-printable ones as '?' and "..." after a cut, so an error
  // message stays short and readable.
  for (char c : s.substr(0, 40)) text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return s.size() > 40 ? text + "..." : text;
}

double Number(int line, std::string_view word) {
  std::string_view rest = word;
  const std::optional<double> v = LeadingNumber(rest);
  // The whole word must be the number: "12dB" fails here because "dB" is left over.
  if (!v || !rest.empty()) Fail(line, "'" + Shown(word) + "' is not a number");
  return *v;
}

// Whether what follows a sensitivity's number leaves it in dB: "dB", or
// the end of its quote or field. "12.5 mV/Pa" is a sensitivity too, but
// not one that shifts levels in dB.
bool InDecibels(std::string_view rest) {
  rest = Trimmed(rest);
  // "=-1.2dB" leaves "dB" and counts; "= 12.5 mV/Pa" leaves "mV/Pa" and does not.
  if (rest.empty() || rest.front() == ',' || rest.front() == ';' || rest.front() == '"') return true;
  return rest.size() >= 2 && std::tolower(static_cast<unsigned char>(rest[0])) == 'd' &&
         std::tolower(static_cast<unsigned char>(rest[1])) == 'b';
}

// The sensitivity a line gives, when it is a sensitivity line: "Sens"
// first (after comment marks), then '=' and a number of dB.
// `commented`: the line is a comment, which may say anything else too.
std::optional<double> Sensitivity(int line, std::string_view text, bool commented) {
  while (!text.empty() && (IsCommentMark(text.front()) || IsBlank(text.front()))) text.remove_prefix(1);
  constexpr std::string_view Sens = "sens";
  // A case-insensitive prefix test, so "Sens", "SENSITIVITY" and "sensor" all count as sensitivity
  // lines.
  if (text.size() < Sens.size() || !std::equal(Sens.begin(), Sens.end(), text.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      })) {
    return std::nullopt;
  }
  const size_t eq = text.find('=');
  // Without '=', the rest is empty, so no number is found.
  std::string_view rest = eq == std::string_view::npos ? std::string_view() : Trimmed(text.substr(eq + 1));
  std::optional<double> db = LeadingNumber(rest);
  if (db && !InDecibels(rest)) db.reset();
  // A comment without a dB value returns nothing and is then skipped as an ordinary comment.
  if (!db && !commented) Fail(line, "a sensitivity line needs '= number' in dB (as in 'Sens Factor =-1.2dB')");
  return db;
}

std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    // Empty fields are never produced, so separators at the ends of a line add nothing.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

}  // namespace

double CalibrationFile::DbAt(double hz) const {
  if (Points.empty()) return 0;
  // Written as a negated test so that a NaN hz also falls to the first point's value.
  if (!(hz > Points.front().Hz)) return Points.front().Db;
  if (hz >= Points.back().Hz) return Points.back().Db;
  const auto above =
      std::upper_bound(Points.begin(), Points.end(), hz, [](double f, const CalibrationPoint& p) { return f < p.Hz; });
  const CalibrationPoint &a = *(above - 1), &b = *above;
  // For example, with 100 Hz at 0 dB and 1000 Hz at 2 dB, 316.2 Hz gives 0 + 2 x 0.5 = 1 dB.
  return a.Db + (b.Db - a.Db) * std::log(hz / a.Hz) / std::log(b.Hz / a.Hz);
}

CalibrationFile ParseCalibration(const std::string& text) {
  CalibrationFile file;
  std::optional<int> sensitivityLine;
  std::istringstream lines(text);
  std::string raw;
  // n counts from 1, matching the line numbers that a text editor shows.
  for (int n = 1; std::getline(lines, raw); ++n) {
    const std::string_view line = Trimmed(raw);
    // A NUL byte marks binary data, which is rejected before any field is read.
    if (line.find('\0') != std::string_view::npos) Fail(n, "holds a NUL byte: not a text file");
    // Comments and empty lines still go through the sensitivity test, since "* Sens = -1.2dB" is
    // valid.
    const bool commented = line.empty() || IsCommentMark(line.front());
    if (const std::optional<double> db = Sensitivity(n, line, commented)) {
      // A duplicate sensitivity fails and names both lines.
      if (sensitivityLine)
        Fail(n, "a second sensitivity line (the first is line " + std::to_string(*sensitivityLine) + ")");
      sensitivityLine = n;
      file.SensitivityDb = *db;
      continue;
    }
    if (commented) continue;
    const std::vector<std::string_view> fields = Fields(line);
    // A bare number, or four fields or more, fails here.
    if (fields.size() < 2 || fields.size() > 3) Fail(n, "expected 'frequency dB [phase]', found '" + Shown(line) + "'");
    CalibrationPoint p{Number(n, fields[0]), Number(n, fields[1]), std::nullopt};
    if (fields.size() == 3) p.Degrees = Number(n, fields[2]);
    if (!(p.Hz > 0)) Fail(n, "the frequency " + FigureNumber(p.Hz) + " Hz is not above 0");
    // Strictly rising: a repeated frequency fails too, which keeps DbAt's upper_bound and its log
    // of the frequency ratio well defined.
    if (!file.Points.empty() && !(p.Hz > file.Points.back().Hz)) {
      Fail(n, "frequencies out of order: " + FigureNumber(p.Hz) + " Hz after " + FigureNumber(file.Points.back().Hz) +
                  " Hz");
    }
    file.Points.push_back(p);
  }
  // At least two points are needed so that DbAt always has a segment to interpolate on.
  if (file.Points.size() < 2) {
    throw std::invalid_argument("holds " + std::to_string(file.Points.size()) +
                                " point(s); a calibration needs at least two 'frequency dB' lines");
  }
  return file;
}

CalibrationFile ReadCalibration(const std::string& path) {
  std::error_code error;
  // The error_code overload never throws; a failed check just reads as "not a folder", and the
  // open below reports the problem.
  if (std::filesystem::is_directory(path, error)) throw std::invalid_argument("a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::invalid_argument("can not read the file");
  std::string text;
  char buffer[65536];
  // The last, partial block fails read but still has a gcount, so it is appended before the loop
  // ends.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each block, so no more than one block past the limit is ever held.
    if (text.size() > MaxCalibrationBytes) {
      throw std::invalid_argument("larger than " + std::to_string(MaxCalibrationBytes >> 20) +
                                  " MB: not a calibration file");
    }
  }
  // End of file also sets fail; only bad marks a real read error.
  if (in.bad()) throw std::invalid_argument("can not read the file");
  return ParseCalibration(text);
}

}  // namespace brevanto::report
