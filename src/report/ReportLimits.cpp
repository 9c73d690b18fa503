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

// A word as a message quotes it: a file that is no limits file may hold
// a "word" of megabytes.
std::string Cut(const std::string& word) {
  constexpr size_t Longest = 40;
  return word.size() <= Longest ? word : word.substr(0, Longest) + "...";
}

std::string Quoted(const std::string& word) { return "'" + Cut(word) + "'"; }

// As people write numbers: "+5" too.
double Number(int line, const std::string& word) {
  double v = 0;
  const bool plus = word.size() > 1 && word.front() == '+' && word[1] != '-';
  const char* begin = word.data() + (plus ? 1 : 0);
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc() || ptr != end || std::isnan(v)) Fail(line, Quoted(word) + " is not a number");
  return v;
}

}  // namespace

std::vector<Limit> ParseLimits(const std::string& text) {
  // Editors that save "UTF-8 with BOM" put one before the first name.
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view body = std::string_view(text).starts_with(ByteOrderMark)
                                    ? std::string_view(text).substr(ByteOrderMark.size())
                                    : std::string_view(text);
  std::vector<Limit> limits;
  std::istringstream lines{std::string(body)};
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (line.find('\0') != std::string::npos) Fail(n, "a NUL byte: this is not a text file");
    // No name or number holds a '#', so a comment may end any line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string name, low, high, extra;
    if (!(words >> name)) continue;
    if (!(words >> low >> high) || (words >> extra)) Fail(n, "expected 'name min max'");
    if (!Known(name)) Fail(n, "no figure is called " + Quoted(name));
    const Limit limit{name, Number(n, low), Number(n, high)};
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
      if (f.Key() != limit.Name && f.Name != limit.Name) continue;
      found = true;
      // A figure that is no measurement passes no gate, nor does one that
      // came out as no number at all.
      if (!f.Invalid.empty() || std::isnan(f.Value) || f.Value < limit.Min || f.Value > limit.Max) {
        outside.push_back(f.Key() + " " + (std::isnan(f.Value) && f.Invalid.empty() ? "not measured" : f.ValueText()) +
                          range);
      }
    }
    if (!found) outside.push_back(limit.Name + " missing" + range);
  }
  return outside;
}

}  // namespace brevanto::report
