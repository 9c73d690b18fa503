/*
 * Turns the report record's enums into the fixed texts and codes files and scripts use, and
 * formats figure values without reading the process locale. ChannelName, FigureNumber and the two
 * Find methods are what the other lines build on: keys join a figure's name with ChannelName, and
 * ValueText prefixes FigureNumber's text.
 */
#include "report/ReportRecord.h"

#include <algorithm>
#include <charconv>

namespace brevanto::report {

// Any value other than Left, not only Right, reads as "right".
std::string_view ChannelName(Channel c) { return c == Channel::Left ? "left" : "right"; }

std::string_view GradeText(Grade g) {
  switch (g) {
    case Grade::Excellent:
      return "excellent";
    case Grade::VeryGood:
      return "very good";
    case Grade::Good:
      return "good";
    case Grade::Average:
      return "average";
    case Grade::Poor:
      return "poor";
    case Grade::None:
      break;
  }
  // Reached for None and for any value outside the enum, so both give an empty text.
  return "";
}

std::string_view WarningCode(WarningKind k) {
  switch (k) {
    case WarningKind::Clipping:
      return "clipping";
    case WarningKind::TooLow:
      return "low_level";
    case WarningKind::Glitches:
      return "glitches";
    case WarningKind::ShortCapture:
      return "short_capture";
    case WarningKind::NothingBack:
      return "nothing_back";
    case WarningKind::UnknownTiming:
      return "timing_unknown";
    case WarningKind::ChannelsSwapped:
      return "channels_swapped";
    case WarningKind::PolarityInverted:
      return "polarity_inverted";
    case WarningKind::BandLimited:
      return "band_limited";
    case WarningKind::LevelMismatch:
      return "level_mismatch";
    case WarningKind::DcOffset:
      return "dc_offset";
  }
  // Only a value outside the enum reaches here.
  return "warning";
}

// For example Name "thd_db" and Of Left give "thd_db_left".
std::string Figure::Key() const { return Name + "_" + std::string(ChannelName(Of)); }

// The checks run in this order, so a reason in Invalid wins over a bound, and Below wins when both
// bounds are set.
std::string Figure::ValueText(int digits, std::string_view point) const {
  if (!Invalid.empty()) return "not measured: " + Invalid;
  if (Below) return "< " + FigureNumber(*Below, digits, point);
  return Above ? "> " + FigureNumber(*Above, digits, point) : FigureNumber(Value, digits, point);
}

std::string FigureNumber(double value, int digits, std::string_view point) {
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, std::clamp(digits, 1, 17));
  std::string number(text, written.ptr);
  // Only the first '.' is replaced; for example 1.5 with point "," gives "1,5", and a whole number
  // such as 250 has no point to replace.
  if (const size_t dot = number.find('.'); dot != std::string::npos) number.replace(dot, 1, point);
  return number;
}

// Returns the first figure matching both name and channel, or null; the pointer lies inside
// Figures, so it is invalidated if the vector reallocates.
const Figure* Report::Find(std::string_view name, Channel c) const {
  auto it = std::find_if(Figures.begin(), Figures.end(), [&](const Figure& f) { return f.Name == name && f.Of == c; });
  return it == Figures.end() ? nullptr : &*it;
}

const Curve* Report::FindCurve(std::string_view name, Channel c) const {
  auto it = std::find_if(Curves.begin(), Curves.end(), [&](const Curve& k) { return k.Name == name && k.Of == c; });
  return it == Curves.end() ? nullptr : &*it;
}

}  // namespace brevanto::report
