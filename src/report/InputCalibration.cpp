/*
 * Applies an input calibration to a finished report; a refused report is left as it is. With a
 * chain file, each channel's "response" curve has the chain's deviation subtracted. An uncorrected
 * copy named "response_raw" is kept right after it, and response_plus and response_minus are
 * reread from the corrected points and graded again. With a full-scale voltage, dBu and dBV
 * figures are appended, computed from the dBFS level and noise figures less the chain's gain at 1
 * kHz.
 */
#include "report/InputCalibration.h"

#include <algorithm>
#include <cmath>

#include "report/Grades.h"
#include "report/SweepDeconvolution.h"

namespace brevanto::report {

namespace {

// One volt-referred figure: its name, the dBFS figure it comes from, its caption and unit, and the
// voltage that reads 0 in that unit.
struct VoltFigure {
  const char* Name;
  const char* From;  // the dBFS figure it is made from
  const char* Caption;
  const char* Unit;
  double ReferenceVolts;
};

const VoltFigure VoltFigures[] = {
    {"level_dbu", "level", "Level received at 1 kHz, in dBu", "dBu", DbuVolts},
    {"level_dbv", "level", "Level received at 1 kHz, in dBV", "dBV", 1},
    {"noise_dbu", "noise", "Noise level, A-weighted, in dBu", "dBu(A)", DbuVolts},
    {"noise_dbv", "noise", "Noise level, A-weighted, in dBV", "dBV(A)", 1},
};

Curve* FindCurve(Report& r, std::string_view name, Channel c) {
  auto it = std::find_if(r.Curves.begin(), r.Curves.end(), [&](const Curve& k) { return k.Name == name && k.Of == c; });
  return it == r.Curves.end() ? nullptr : &*it;
}

Figure* FindFigure(Report& r, std::string_view name, Channel c) {
  auto it =
      std::find_if(r.Figures.begin(), r.Figures.end(), [&](const Figure& f) { return f.Name == name && f.Of == c; });
  return it == r.Figures.end() ? nullptr : &*it;
}

// Needs non-empty points in rising frequency, as lower_bound requires. Values are linear in log
// frequency between neighbours and held flat past the ends. Example: 0 at 500 Hz and 2 at 2000 Hz
// give log 2 / log 4 × 2 = 1 at 1 kHz.
double ValueAt(const std::vector<CurvePoint>& points, double hz) {
  const auto above =
      std::lower_bound(points.begin(), points.end(), hz, [](const CurvePoint& p, double f) { return p.Hz < f; });
  if (above == points.begin()) return points.front().Value;
  if (above == points.end()) return points.back().Value;
  const CurvePoint &a = *(above - 1), &b = *above;
  return a.Value + (b.Value - a.Value) * std::log(hz / a.Hz) / std::log(b.Hz / a.Hz);
}

// The response figures from the corrected curve: its highest and lowest
// from ResponseLowHz to ResponseHighHz against its value at 1 kHz.
void RereadResponseFigures(Report& r, Channel c, const std::vector<CurvePoint>& points) {
  Figure* plus = FindFigure(r, "response_plus", c);
  Figure* minus = FindFigure(r, "response_minus", c);
  if (!plus || !minus || points.empty()) return;
  const double atKiloHertz = ValueAt(points, 1000);
  // Starting both at 0 counts 1 kHz itself, so plus is never negative and minus never positive.
  double highest = 0, lowest = 0;
  // The band edges are read by interpolation, so a curve with no point exactly on an edge still
  // counts it.
  for (double hz : {ResponseLowHz, ResponseHighHz}) {
    highest = std::max(highest, ValueAt(points, hz) - atKiloHertz);
    lowest = std::min(lowest, ValueAt(points, hz) - atKiloHertz);
  }
  for (const CurvePoint& p : points) {
    if (p.Hz < ResponseLowHz || p.Hz > ResponseHighHz) continue;
    highest = std::max(highest, p.Value - atKiloHertz);
    lowest = std::min(lowest, p.Value - atKiloHertz);
  }
  plus->Value = highest;
  minus->Value = lowest;
  // Both figures get the grade of the larger deviation. Example: +0.2 and -0.5 grade 0.5, which is
  // within the 1 dB limit for "Good".
  const Grade grade = GradeOf("response", std::max(highest, -lowest));
  plus->Rating = minus->Rating = grade;
}

void Calibrate(Report& r, const CalibrationFile& chain) {
  for (Channel c : Channels) {
    Curve* response = FindCurve(r, "response", c);
    if (!response) continue;
    // Copied before correcting, so "response_raw" keeps the uncorrected values.
    Curve raw = *response;
    raw.Name = "response_raw";
    raw.Caption = "Frequency response, against 1 kHz, uncorrected";
    for (CurvePoint& p : response->Points) p.Value -= chain.DbAt(p.Hz);
    response->Caption = "Frequency response, against 1 kHz, calibrated";
    // The corrected points are copied and the insert position is taken from `response` before
    // inserting. Inserting can move the curves, which leaves `response` pointing at nothing.
    const std::vector<CurvePoint> corrected = response->Points;
    r.Curves.insert(r.Curves.begin() + (response - r.Curves.data()) + 1, std::move(raw));
    RereadResponseFigures(r, c, corrected);
  }
}

void AddVolts(Report& r, double volts, double chainDb) {
  std::vector<Figure> added;
  for (const VoltFigure& v : VoltFigures) {
    for (Channel c : Channels) {
      const Figure* from = r.Find(v.From, c);
      if (!from) continue;
      // Example: a level of -10 dBFS with a 2 V full scale gives -10 + 20·log10(2) ≈ -3.98 dBV,
      // less the chain's gain. dBu uses DbuVolts as the reference instead.
      const double value = from->Value + 20 * std::log10(volts / v.ReferenceVolts) - chainDb;
      added.push_back({v.Name, v.Caption, c, value, v.Unit, Grade::None});
    }
  }
  // Added after the loops, in table order and then channel order.
  r.Figures.insert(r.Figures.end(), added.begin(), added.end());
}

}  // namespace

// A full-scale voltage is accepted only above 0 and up to 1000 V.
bool IsFullScaleVolts(double volts) { return volts > 0 && volts <= 1000; }

void ApplyInputCalibration(Report& r, const InputCalibration& in) {
  if (r.Refusal) return;
  if (in.Chain) Calibrate(r, *in.Chain);
  if (in.FullScaleVolts) {
    // The chain's gain at 1 kHz is its stated sensitivity plus its deviation there. Without a
    // chain file the volts are taken as they are.
    const double chainDb = in.Chain ? in.Chain->SensitivityDb + in.Chain->DbAt(1000) : 0;
    AddVolts(r, *in.FullScaleVolts, chainDb);
  }
}

// Names in table order, the same order in which AddVolts appends the figures.
std::vector<std::string> VoltFigureNames() {
  std::vector<std::string> names;
  for (const VoltFigure& v : VoltFigures) names.emplace_back(v.Name);
  return names;
}

}  // namespace brevanto::report
