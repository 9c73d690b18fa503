/*
 * Reads limits files and checks a report against them. ParseLimitsFile takes the "curve" lines out
 * as masks through ParseMask and blanks them, then passes the remaining text to ParseLimits, so
 * error messages from both count lines as the file does. Names are accepted when they match a
 * figure or curve name, alone or followed by "_" and a channel name. Malformed input throws
 * std::invalid_argument prefixed with "line N: ". OutsideLimits and OutsideMasks return one
 * sentence per failure; the LimitsFile overload lists the figures' sentences before the masks'.
 */
#include "report/ReportLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "report/ReportFigures.h"

namespace brevanto::report {

namespace {

// Accepts "thd_db" or "thd_db_left" style names by comparing against every figure name and every
// figure_channel combination in turn.
bool Known(const std::string& name) {
  for (const std::string& figure : FigureNames()) {
    if (name == figure) return true;
    for (Channel c : Channels) {
      if (name == figure + "_" + std::string(ChannelName(c))) return true;
    }
  }
  return false;
}

// The same matching as Known, done against the curves' names.
bool KnownCurve(const std::string& name) {
  for (const std::string& curve : CurveNames()) {
    if (name == curve) return true;
    for (Channel c : Channels) {
      if (name == curve + "_" + std::string(ChannelName(c))) return true;
    }
  }
  return false;
}

[[noreturn]] void Fail(int line, const std::string& why) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
}

// A word as a message quotes it: a file that is no limits file may hold
// a "word" of megabytes.
std::string Cut(const std::string& word) {
  // A 50-character word becomes its first 40 characters followed by "...", which keeps messages
  // short.
  constexpr size_t Longest = 40;
  return word.size() <= Longest ? word : word.substr(0, Longest) + "...";
}

std::string Quoted(const std::string& word) { return "'" + Cut(word) + "'"; }

// As people write numbers: "+5" too.
double Number(int line, const std::string& word) {
  double v = 0;
  // std::from_chars rejects a leading '+', so one is skipped here. "+5" parses as 5, while "+-5"
  // and a lone "+" still reach from_chars with the '+' and fail.
  const bool plus = word.size() > 1 && word.front() == '+' && word[1] != '-';
  const char* begin = word.data() + (plus ? 1 : 0);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  // Trailing text such as "5x" fails on ptr != end. "nan" is refused; "inf" and "-inf" parse,
  // which leaves a limit open on that side.
  if (ec != std::errc() || ptr != end || std::isnan(v)) Fail(line, Quoted(word) + " is not a number");
  return v;
}

Mask ParseMask(int n, std::istringstream& words) {
  std::string name, from, to, low, high, extra;
  // The words after "curve" must be exactly five; a sixth word also fails.
  if (!(words >> name >> from >> to >> low >> high) || (words >> extra)) {
    Fail(n, "expected 'curve NAME FMIN FMAX MIN MAX'");
  }
  if (!KnownCurve(name)) Fail(n, "no curve is called " + Quoted(name));
  // Braced initialisation is evaluated left to right, so the first bad number on the line is the
  // one reported.
  const Mask mask{name, Number(n, from), Number(n, to), Number(n, low), Number(n, high)};
  // Equal bounds are allowed, giving a band of a single x.
  if (mask.FromX > mask.ToX) Fail(n, "FMIN " + Cut(from) + " is above FMAX " + Cut(to));
  if (mask.Min > mask.Max) Fail(n, "min " + Cut(low) + " is above max " + Cut(high));
  return mask;
}

// Editors that save "UTF-8 with BOM" put one before the first word.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  // The mark is removed only at the very start of the text; anywhere else it stays part of a word.
  return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

}  // namespace

LimitsFile ParseLimitsFile(const std::string& text) {
  // The masks' lines are taken out here and the rest read as figures'
  // limits, each line where it was so that messages count lines as an
  // editor does. No figure is called "curve".
  LimitsFile file;
  std::istringstream lines{std::string(WithoutByteOrderMark(text))};
  std::string figures, line;
  for (int n = 1; std::getline(lines, line); ++n) {
    // This is checked before anything else on the line, so binary input fails on its first line
    // that holds a NUL.
    if (line.find('\0') != std::string::npos) Fail(n, "a NUL byte: this is not a text file");
    // Text after '#' is dropped before the first word is looked at, so "# curve …" is a comment,
    // not a mask.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string first;
    if (words >> first && first == "curve") {
      file.Masks.push_back(ParseMask(n, words));
      line.clear();
    }
    figures += line + "\n";
  }
  file.Figures = ParseLimits(figures);
  return file;
}

std::vector<Limit> ParseLimits(const std::string& text) {
  std::vector<Limit> limits;
  std::istringstream lines{std::string(WithoutByteOrderMark(text))};
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (line.find('\0') != std::string::npos) Fail(n, "a NUL byte: this is not a text file");
    // No name or number holds a '#', so a comment may end any line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name, low, high, extra;
    // Blank and comment-only lines are skipped.
    if (!(words >> name)) continue;
    // A mask line reaching this point has six words and fails here as malformed.
    if (!(words >> low >> high) || (words >> extra)) Fail(n, "expected 'name min max'");
    if (!Known(name)) Fail(n, "no figure is called " + Quoted(name));
    const Limit limit{name, Number(n, low), Number(n, high)};
    // Min equal to max is allowed, requiring one exact value.
    if (limit.Min > limit.Max) Fail(n, "min " + Cut(low) + " is above max " + Cut(high));
    limits.push_back(limit);
  }
  return limits;
}

std::vector<std::string> OutsideLimits(const Report& r, const std::vector<Limit>& limits) {
  std::vector<std::string> outside;
  for (const Limit& limit : limits) {
    const std::string range = " (limits " + FigureNumber(limit.Min) + " to " + FigureNumber(limit.Max) + ")";
    bool found = false;
    for (const Figure& f : r.Figures) {
      // A limit given by name alone matches the figures of both channels, and each one that fails
      // gets its own sentence.
      if (f.Key() != limit.Name && f.Name != limit.Name) continue;
      found = true;
      // A figure that is no measurement passes no gate, nor does one that
      // came out as no number at all.
      if (!f.Invalid.empty() || std::isnan(f.Value) || f.Value < limit.Min || f.Value > limit.Max) {
        // An invalid figure is described by its ValueText; a NaN that is not marked invalid reads
        // "not measured".
        outside.push_back(f.Key() + " " + (std::isnan(f.Value) && f.Invalid.empty() ? "not measured" : f.ValueText()) +
                          range);
      }
    }
    // A limit that matched no figure at all adds one "NAME missing" sentence.
    if (!found) outside.push_back(limit.Name + " missing" + range);
  }
  return outside;
}

std::vector<std::string> OutsideMasks(const Report& r, const std::vector<Mask>& masks) {
  std::vector<std::string> outside;
  for (const Mask& mask : masks) {
    bool found = false;
    for (const Curve& c : r.Curves) {
      // A curve's key is its name plus "_" plus the channel name, matching the form Known accepts
      // for figures.
      const std::string key = c.Name + "_" + std::string(ChannelName(c.Of));
      if (key != mask.Curve && c.Name != mask.Curve) continue;
      found = true;
      const std::string unit = c.Unit.empty() ? "" : " " + c.Unit;
      const std::string limits = " (mask " + FigureNumber(mask.FromX) + " to " + FigureNumber(mask.ToX) + " " +
                                 c.XUnit + ": " + FigureNumber(mask.Min) + " to " + FigureNumber(mask.Max) + unit + ")";
      bool inBand = false;
      for (const CurvePoint& p : c.Points) {
        // The band is inclusive at both ends.
        if (p.Hz < mask.FromX || p.Hz > mask.ToX) continue;
        inBand = true;
        // A point that is no number is outside every mask.
        if (!(p.Value >= mask.Min && p.Value <= mask.Max)) {
          outside.push_back(key + " at " + FigureNumber(p.Hz) + " " + c.XUnit + " is " + FigureNumber(p.Value) + unit +
                            limits);
          // Only the first point outside the mask is reported, giving one sentence per curve and
          // channel.
          break;
        }
      }
      // A band beyond the curve's x range, or a curve with no points, fails here rather than
      // passing unchecked.
      if (!inBand) outside.push_back(key + " has no point in the band" + limits);
    }
    if (!found) {
      // With no curve matched there is no unit to name, so this sentence leaves the units out.
      outside.push_back(mask.Curve + " missing (mask " + FigureNumber(mask.FromX) + " to " + FigureNumber(mask.ToX) +
                        ": " + FigureNumber(mask.Min) + " to " + FigureNumber(mask.Max) + ")");
    }
  }
  return outside;
}

std::vector<std::string> OutsideLimits(const Report& r, const LimitsFile& limits) {
  std::vector<std::string> outside = OutsideLimits(r, limits.Figures);
  for (std::string& o : OutsideMasks(r, limits.Masks)) outside.push_back(std::move(o));
  return outside;
}

}  // namespace brevanto::report
