/*
 * Compares two saved reports as B minus A. Compare pairs each of A's figures with B's figure of
 * the same key (FindSaved, DeltaOf) and each of A's curves with B's curve of the same name and
 * channel (DifferenceOf, ValueAt). It then puts the warnings about measuring conditions from
 * WarningsOf ahead of any curve-unit warnings. ComparisonText, ComparisonJson and DifferenceReport
 * only read the resulting Comparison, each keeping A's figure order.
 */
#include "report/ReportCompare.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace brevanto::report {

namespace {

// A linear search where the first figure with the key wins; null when B lacks it, and Compare then
// drops that figure.
const SavedFigure* FindSaved(const SavedReport& r, const std::string& key) {
  const auto it =
      std::find_if(r.Figures.begin(), r.Figures.end(), [&](const SavedFigure& f) { return f.Key() == key; });
  return it == r.Figures.end() ? nullptr : &*it;
}

// A bound on one side bounds the difference. If A is only known to be below -150 and B is -140, B
// minus A exceeds 10, so DeltaAbove is 10. A bound on both sides, or no reading at all, leaves all
// three empty.
FigureDelta DeltaOf(const SavedFigure& a, const SavedFigure& b) {
  FigureDelta d{a.Name, a.Of, a.Caption, a.Unit, a, b, std::nullopt, std::nullopt, std::nullopt};
  if (a.Value && b.Value) {
    d.Delta = *b.Value - *a.Value;
  } else if (!a.Value && a.Below && b.Value) {
    d.DeltaAbove = *b.Value - *a.Below;
  } else if (a.Value && !b.Value && b.Below) {
    d.DeltaBelow = *b.Below - *a.Value;
  } else if (!a.Value && a.Above && b.Value) {
    d.DeltaBelow = *b.Value - *a.Above;
  } else if (a.Value && !b.Value && b.Above) {
    d.DeltaAbove = *b.Above - *a.Value;
  }
  return d;
}

// B's value at `x`, between its points: linear in log frequency on a
// frequency axis, linear in time otherwise. Nothing outside its points.
std::optional<double> ValueAt(const Curve& c, double x) {
  const auto& p = c.Points;
  // lower_bound needs the points ascending in Hz. Since x lies within the first and last points,
  // above exists, and unless it is an exact hit it is past the first point, so above - 1 is valid.
  if (p.empty() || x < p.front().Hz || x > p.back().Hz) return std::nullopt;
  const auto above = std::lower_bound(p.begin(), p.end(), x, [](const CurvePoint& q, double v) { return q.Hz < v; });
  if (above->Hz == x) return above->Value;
  const CurvePoint &lo = *(above - 1), &hi = *above;
  // A lower point at 0 Hz would divide by zero inside the log, so it falls back to linear.
  // Example: lo is 100 Hz at 0 dB and hi is 1000 Hz at 10 dB; x = 316.2 Hz gives share 0.5 and so
  // 5 dB.
  const bool logarithmic = c.XUnit == "Hz" && lo.Hz > 0;
  const double share = logarithmic ? std::log(x / lo.Hz) / std::log(hi.Hz / lo.Hz) : (x - lo.Hz) / (hi.Hz - lo.Hz);
  return lo.Value + (hi.Value - lo.Value) * share;
}

Curve DifferenceOf(const Curve& a, const Curve& b) {
  Curve d{a.Name, a.Caption + ", B minus A", a.Of, a.Unit, {}, a.XUnit};
  for (const CurvePoint& p : a.Points) {
    const std::optional<double> other = ValueAt(b, p.Hz);
    // A's points outside B's range are skipped, so the difference curve can be shorter than A's.
    if (!other) continue;
    double delta = *other - p.Value;
    // Wraps a phase difference into [-180, 180]: 350 becomes -10 and -270 becomes 90.
    if (a.Unit == "deg") delta = std::remainder(delta, 360.0);
    d.Points.push_back({p.Hz, delta});
  }
  return d;
}

// An unset field reads none, so a report with the field set and one without it produce a visible
// difference.
std::string Quoted(const std::string& text) { return text.empty() ? "none" : "\"" + text + "\""; }

void Differ(std::vector<std::string>& warnings, const char* what, const std::string& a, const std::string& b) {
  if (a != b) warnings.push_back(std::string(what) + " differ: A " + a + ", B " + b);
}

std::vector<std::string> WarningsOf(const SavedReport& a, const SavedReport& b) {
  std::vector<std::string> w;
  const auto volts = [](const std::optional<double>& v) { return v ? FigureNumber(*v) + " V" : "none"; };
  Differ(w, "The playback devices", Quoted(a.Context.PlaybackDevice), Quoted(b.Context.PlaybackDevice));
  Differ(w, "The recording devices", Quoted(a.Context.RecordingDevice), Quoted(b.Context.RecordingDevice));
  // The rates are compared as FigureNumber prints them, not as raw numbers.
  Differ(w, "The rates", FigureNumber(a.Rate) + " Hz", FigureNumber(b.Rate) + " Hz");
  Differ(w, "The formats", a.Format, b.Format);
  Differ(w, "The calibration files", Quoted(a.Context.CalibrationFile), Quoted(b.Context.CalibrationFile));
  Differ(w, "The full-scale voltages", volts(a.Context.FullScaleVolts), volts(b.Context.FullScaleVolts));
  // Reports saved before the volume was kept say nothing of it: no warning.
  if (a.Context.VolumePercent && b.Context.VolumePercent) {
    Differ(w, "The playback volumes", FigureNumber(*a.Context.VolumePercent) + " %",
           FigureNumber(*b.Context.VolumePercent) + " %");
  }
  return w;
}

std::string ReadingText(const SavedFigure& f) {
  if (f.Value) return FigureNumber(*f.Value);
  if (f.Below) return "<" + FigureNumber(*f.Below);
  return f.Above ? ">" + FigureNumber(*f.Above) : "?";
}

std::string DeltaText(const FigureDelta& d) {
  if (d.Delta) return FigureNumber(*d.Delta);
  if (d.DeltaAbove) return ">" + FigureNumber(*d.DeltaAbove);
  return d.DeltaBelow ? "<" + FigureNumber(*d.DeltaBelow) : "?";
}

void PutReading(nlohmann::ordered_json& j, const char* key, const SavedFigure& f) {
  j[key] = f.Value ? nlohmann::ordered_json(*f.Value) : nlohmann::ordered_json(nullptr);
  if (!f.Value && f.Below) j[std::string(key) + "_below"] = *f.Below;
  if (!f.Value && f.Above) j[std::string(key) + "_above"] = *f.Above;
}

}  // namespace

std::string FigureDelta::Key() const { return Name + "_" + std::string(ChannelName(Of)); }

Comparison Compare(const SavedReport& a, const SavedReport& b) {
  Comparison c;
  for (const SavedFigure& f : a.Figures) {
    // Figures that only B holds never appear in the comparison.
    if (const SavedFigure* other = FindSaved(b, f.Key())) c.Figures.push_back(DeltaOf(f, *other));
  }
  for (const Curve& curve : a.Record.Curves) {
    const Curve* other = b.Record.FindCurve(curve.Name, curve.Of);
    if (!other) continue;
    if (other->Unit != curve.Unit || other->XUnit != curve.XUnit) {
      c.Warnings.push_back("The curve " + curve.Name + " " + std::string(ChannelName(curve.Of)) +
                           " is in other units in B: not compared");
      continue;
    }
    c.Curves.push_back(DifferenceOf(curve, *other));
  }
  std::vector<std::string> warnings = WarningsOf(a, b);
  // Inserted at the front so the warnings about measuring conditions come before the per-curve
  // unit warnings pushed above.
  c.Warnings.insert(c.Warnings.begin(), warnings.begin(), warnings.end());
  return c;
}

std::string ComparisonText(const Comparison& c) {
  std::string text;
  for (const FigureDelta& d : c.Figures) {
    text += d.Key() + " " + ReadingText(d.A) + " " + ReadingText(d.B) + " " + DeltaText(d) +
            (d.Unit.empty() ? "" : " " + d.Unit) + "\n";
  }
  return text;
}

nlohmann::ordered_json ComparisonJson(const Comparison& c) {
  using nlohmann::ordered_json;
  ordered_json j;
  j["figures"] = ordered_json::array();
  for (const FigureDelta& d : c.Figures) {
    ordered_json f;
    f["key"] = d.Key();
    PutReading(f, "a", d.A);
    PutReading(f, "b", d.B);
    f["delta"] = d.Delta ? ordered_json(*d.Delta) : ordered_json(nullptr);
    if (d.DeltaAbove) f["delta_above"] = *d.DeltaAbove;
    if (d.DeltaBelow) f["delta_below"] = *d.DeltaBelow;
    f["unit"] = d.Unit;
    j["figures"].push_back(std::move(f));
  }
  j["curves"] = ordered_json::array();
  for (const Curve& curve : c.Curves) {
    ordered_json points = ordered_json::array();
    // Each point is written as a two-element [x, value] array.
    for (const CurvePoint& p : curve.Points) points.push_back({p.Hz, p.Value});
    j["curves"].push_back({{"name", curve.Name},
                           {"channel", ChannelName(curve.Of)},
                           {"unit", curve.Unit},
                           {"x_unit", curve.XUnit},
                           {"points", std::move(points)}});
  }
  j["warnings"] = c.Warnings;
  return j;
}

Report DifferenceReport(const Comparison& c) {
  Report r;
  for (const FigureDelta& d : c.Figures) {
    // Differences known only as a bound, or not at all, are left out; no grade is set here.
    if (d.Delta) r.Figures.push_back({d.Name, d.Caption, d.Of, *d.Delta, d.Unit});
  }
  r.Curves = c.Curves;
  return r;
}

}  // namespace brevanto::report
