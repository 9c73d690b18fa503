#include "report/ReportLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "report/ReportFigures.h"

namespace brevanto::report {

namespace {

bool Known(const std::string& name) {
  for (const std::string& figure : FigureNames()) {
    if (name == figure) return true;
    for (Channel c : Channels) {
      if (name == figure + "_" + std::string(ChannelName(c))) return true;
    }
  }
  return false;
}

[[noreturn]] void Fail(int line, const std::string& why) {
  throw std::invalid_argument("line " + std::to_string(line) + ": " + why);
}

double Number(int line, const std::string& word) {
  double v = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || ptr != end || std::isnan(v)) Fail(line, "'" + word + "' is not a number");
  return v;
}

}  // namespace

std::vector<Limit> ParseLimits(const std::string& text) {
  std::vector<Limit> limits;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    // No name or number holds a '#', so a comment may end any line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name, low, high, extra;
    if (!(words >> name)) continue;
    if (!(words >> low >> high) || (words >> extra)) Fail(n, "expected 'name min max'");
    if (!Known(name)) Fail(n, "no figure is called '" + name + "'");
    const Limit limit{name, Number(n, low), Number(n, high)};
    if (limit.Min > limit.Max) Fail(n, "min " + low + " is above max " + high);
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
      if (f.Key() != limit.Name && f.Name != limit.Name) continue;
      found = true;
      if (f.Value < limit.Min || f.Value > limit.Max) outside.push_back(f.Key() + " " + FigureNumber(f.Value) + range);
    }
    if (!found) outside.push_back(limit.Name + " missing" + range);
  }
  return outside;
}

}  // namespace brevanto::report
