#pragma once
// Pass or fail for a QA bench: a small text file of "name min max" lines,
// one figure each, and the figures of a report that fall outside them.
// A name is a figure's key ("thd_db_left") or its name alone ("thd_db"),
// which limits both channels. A '#' starts a comment, on a line of its own
// or after a limit; blank lines are skipped. Numbers are read as C writes
// them, with a leading '+' allowed.
//
// A mask limits a curve over a band: "curve NAME FMIN FMAX MIN MAX", NAME a
// curve's name for both channels ("response") or with the channel
// ("response_left"); every point of the curve from FMIN to FMAX (its x, in
// Hz, or ms for the impulse and step) must lie from MIN to MAX. Several
// lines make several bands.

#include <string>
#include <vector>

#include "report/ReportRecord.h"

namespace brevanto::report {

struct Limit {
  std::string Name;
  double Min, Max;
};

struct Mask {
  std::string Curve;  // "response" or "response_left"
  double FromX, ToX;  // the band: FMIN, FMAX
  double Min, Max;
};

struct LimitsFile {
  std::vector<Limit> Figures;
  std::vector<Mask> Masks;
};

// Throws std::invalid_argument naming the line of a malformed line, of a
// name no figure or curve has, or of a range upside down.
LimitsFile ParseLimitsFile(const std::string& text);
// The figures' limits alone: a mask's line is malformed here.
std::vector<Limit> ParseLimits(const std::string& text);

// One sentence for each figure outside its limits, not measured, or limited
// but missing from the report, in the order of the limits.
std::vector<std::string> OutsideLimits(const Report& r, const std::vector<Limit>& limits);

// One sentence for each curve and channel that leaves a mask, naming the
// first point outside (its x, its value) and the mask; or that is missing,
// or has no point in the mask's band. In the order of the masks.
std::vector<std::string> OutsideMasks(const Report& r, const std::vector<Mask>& masks);
// Both, figures first.
std::vector<std::string> OutsideLimits(const Report& r, const LimitsFile& limits);

}  // namespace brevanto::report
