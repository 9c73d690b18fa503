/*
 * Reads a saved report back from its JSON text: the file is read in chunks up to a size cap, its
 * nesting depth is counted before the JSON parser sees it, and every field is then checked, with
 * errors thrown as std::invalid_argument labelled by their place, such as "figures[2].points[5]: x
 * does not rise". A refused report is rejected outright. The result holds the context fields, each
 * figure as saved, and a Report record with the curves and only those figures that have a number,
 * so plots and lookups can run on it.
 */
#include "report/SavedReport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace brevanto::report {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  // An empty place gives the bare reason; otherwise "figures[3]: 'name' is missing".
  throw std::invalid_argument(where.empty() ? why : where + ": " + why);
}

// A message quotes no more of the file than this.
std::string Cut(std::string text) {
  constexpr size_t Longest = 160;
  // A 200-char text becomes its first 160 chars and "...".
  if (text.size() > Longest) text = text.substr(0, Longest) + "...";
  return text;
}

// How deep arrays and objects nest, outside strings.
int Depth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  // A backslash inside a string escapes the next char, so "a\"[" stays one string and its '[' is
  // not counted; closers may drive depth below zero, but only the peak is returned.
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

json Parse(const std::string& text) {
  // The depth is checked on the raw text first, so too deep a nesting is rejected before
  // json::parse is called at all.
  if (Depth(text) > MaxReportDepth) Fail("", "not a report: nested deeper than any report");
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 1: ...";
    // a number too large for a double is an out_of_range error here.
    std::string why = e.what();
    if (const size_t end = why.find("] "); why.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
      why = why.substr(end + 2);
    }
    Fail("", "not JSON: " + Cut(why));
  }
}

std::string TextOf(const json& object, const char* key, const std::string& where, bool required) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) Fail(where, std::string("'") + key + "' is missing");
    return "";
  }
  // An optional key that is present must still be a string; only its absence gives "".
  if (!it->is_string()) Fail(where, std::string("'") + key + "' is not a text");
  return it->get<std::string>();
}

// A number the file holds, finite; a number that overflowed reads as one
// that is not.
double NumberIn(const json& v, const std::string& where, const std::string& what) {
  if (!v.is_number()) Fail(where, what + " is not a number");
  const double d = v.get<double>();
  if (!std::isfinite(d)) Fail(where, what + " is not a finite number");
  return d;
}

std::optional<double> NumberOrNull(const json& object, const char* key, const std::string& where, bool required) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) Fail(where, std::string("'") + key + "' is missing");
    return std::nullopt;
  }
  // Null is accepted even when the key is required: required only means the key must appear, so
  // "value": null passes and yields no value.
  if (it->is_null()) return std::nullopt;
  if (!it->is_number()) Fail(where, std::string("'") + key + "' is neither a number nor null");
  return NumberIn(*it, where, std::string("'") + key + "'");
}

Channel ChannelIn(const std::string& text, const std::string& where) {
  if (text == "left") return Channel::Left;
  if (text == "right") return Channel::Right;
  // Matches only the exact lowercase words; Fail never returns, so no value is needed after it.
  Fail(where, "'channel' is '" + Cut(text) + "', not left or right");
}

const json& ArrayIn(const json& report, const char* key) {
  const auto it = report.find(key);
  // Both lists must exist, but may be empty.
  if (it == report.end()) Fail("", std::string("not a report: no '") + key + "'");
  if (!it->is_array()) Fail("", std::string("not a report: '") + key + "' is not a list");
  return *it;
}

SavedFigure FigureIn(const json& f, const std::string& where) {
  if (!f.is_object()) Fail(where, "not an object");
  // A braced list evaluates left to right, so a missing name is reported before a bad channel.
  SavedFigure figure{TextOf(f, "name", where, true),        ChannelIn(TextOf(f, "channel", where, true), where),
                     TextOf(f, "caption", where, false),    TextOf(f, "unit", where, false),
                     NumberOrNull(f, "value", where, true), NumberOrNull(f, "below", where, false)};
  figure.Above = NumberOrNull(f, "above", where, false);
  if (figure.Name.empty()) Fail(where, "'name' is empty");
  // "key" is optional, but when written it must equal name_channel, for example "thd_db_left".
  if (f.contains("key") && TextOf(f, "key", where, false) != figure.Key()) {
    Fail(where, "'key' is not its name and channel");
  }
  return figure;
}

Curve CurveIn(const json& c, const std::string& where) {
  if (!c.is_object()) Fail(where, "not an object");
  Curve curve{TextOf(c, "name", where, true),
              TextOf(c, "caption", where, false),
              ChannelIn(TextOf(c, "channel", where, true), where),
              TextOf(c, "unit", where, false),
              {}};
  // Without "x_unit" the curve keeps its default "Hz".
  if (c.contains("x_unit")) curve.XUnit = TextOf(c, "x_unit", where, false);
  const auto points = c.find("points");
  if (points == c.end() || !points->is_array()) Fail(where, "'points' is missing or not a list");
  for (size_t i = 0; i < points->size(); ++i) {
    const json& p = (*points)[i];
    const std::string at = where + ".points[" + std::to_string(i) + "]";
    if (!p.is_array() || p.size() != 2) Fail(at, "not a pair [x, value]");
    const double x = NumberIn(p[0], at, "x");
    // A value that was no number is written as null.
    const double value = p[1].is_null() ? NAN : NumberIn(p[1], at, "the value");
    // The strict test rejects a repeated x as well as a falling one; x is already finite here.
    if (!curve.Points.empty() && !(x > curve.Points.back().Hz)) Fail(at, "x does not rise");
    curve.Points.push_back({x, value});
  }
  return curve;
}

}  // namespace

std::string SavedFigure::Key() const { return Name + "_" + std::string(ChannelName(Of)); }

SavedReport ParseSavedReport(const std::string& text) {
  const json j = Parse(text);
  if (!j.is_object()) Fail("", "not a report: the JSON is no object");
  // The key's presence alone rejects the file; a refusal that is not a string is quoted as empty.
  if (j.contains("refusal")) {
    const auto& refusal = j["refusal"];
    Fail("", "a refused report, with no figures: " + Cut(refusal.is_string() ? refusal.get<std::string>() : ""));
  }
  SavedReport r;
  r.Context.PlaybackDevice = TextOf(j, "playback_device", "", false);
  r.Context.RecordingDevice = TextOf(j, "recording_device", "", false);
  r.Context.Date = TextOf(j, "date", "", false);
  r.Context.CalibrationFile = TextOf(j, "calibration_file", "", false);
  r.Context.FullScaleVolts = NumberOrNull(j, "full_scale_volts", "", false);
  r.Context.VolumePercent = NumberOrNull(j, "volume_percent", "", false);
  if (const std::optional<double> rate = NumberOrNull(j, "rate", "", false)) {
    // The negated test also rejects 0; NumberOrNull has already refused non-finite numbers.
    if (!(*rate > 0)) Fail("", "'rate' is not above 0");
    r.Rate = *rate;
  }
  // Only a present key sets Format, so an absent one leaves the default unchanged.
  if (j.contains("format")) r.Format = TextOf(j, "format", "", false);

  const json& figures = ArrayIn(j, "figures");
  std::set<std::string> keys;
  for (size_t i = 0; i < figures.size(); ++i) {
    const std::string where = "figures[" + std::to_string(i) + "]";
    SavedFigure f = FigureIn(figures[i], where);
    if (!keys.insert(f.Key()).second) Fail(where, "a second figure " + Cut(f.Key()));
    // Only figures with a number enter the record, with no grade, bound or reason, since Below and
    // Above are not copied; every figure stays in r.Figures.
    if (f.Value) r.Record.Figures.push_back({f.Name, f.Caption, f.Of, *f.Value, f.Unit});
    r.Figures.push_back(std::move(f));
  }
  const json& curves = ArrayIn(j, "curves");
  std::set<std::string> names;
  for (size_t i = 0; i < curves.size(); ++i) {
    const std::string where = "curves[" + std::to_string(i) + "]";
    Curve c = CurveIn(curves[i], where);
    // Curves are unique per name and channel, the same pairing as figure keys.
    if (!names.insert(c.Name + "_" + std::string(ChannelName(c.Of))).second) {
      Fail(where, "a second curve " + Cut(c.Name) + " " + std::string(ChannelName(c.Of)));
    }
    r.Record.Curves.push_back(std::move(c));
  }
  return r;
}

SavedReport ReadSavedReport(const std::string& path) {
  std::error_code error;
  // The error_code overload reports failure without throwing, so an unreadable path falls through
  // to the open check.
  if (std::filesystem::is_directory(path, error)) Fail("", "a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("", "can not read the file");
  std::string text;
  char buffer[65536];
  // The gcount test keeps the final partial chunk, whose read sets failbit at end of file.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Stops as soon as the cap is passed, so an oversized file is never read whole.
    if (text.size() > MaxReportBytes) Fail("", "larger than any report");
  }
  // Only badbit marks a read error; the failbit and eofbit at the end of a normal read do not.
  if (in.bad()) Fail("", "can not read the file");
  return ParseSavedReport(text);
}

}  // namespace brevanto::report
