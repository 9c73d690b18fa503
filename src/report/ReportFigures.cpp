#include "report/ReportFigures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "report/BandPower.h"
#include "report/Grades.h"
#include "report/InputCalibration.h"

namespace brevanto::report {

namespace {

// A figure's value and the value its grade is taken from.
using Reading = std::optional<std::pair<double, double>>;

Reading Plain(std::optional<double> v) {
  if (!v) return std::nullopt;
  return std::pair{*v, *v};
}

// A ratio as % and as dB, both graded by the dB.
Reading Percent(std::optional<double> ratio) {
  if (!ratio) return std::nullopt;
  return std::pair{100 * *ratio, Db(*ratio)};
}
Reading Decibels(std::optional<double> ratio) {
  if (!ratio) return std::nullopt;
  return std::pair{Db(*ratio), Db(*ratio)};
}

template <typename T, typename F>
auto From(const std::optional<T>& part, F value) -> std::optional<double> {
  if (!part) return std::nullopt;
  return value(*part);
}

using Findings = ChannelFindings;

std::optional<double> Thd(const Findings& f) {
  return From(f.Tone, [](const ToneFindings& t) { return t.Thd; });
}
std::optional<double> ThdN(const Findings& f) {
  return From(f.Tone, [](const ToneFindings& t) { return t.ThdN; });
}
std::optional<double> Imd(const Findings& f) {
  return From(f.Imd, [](const ImdFindings& i) { return i.Imd; });
}
std::optional<double> ImdN(const Findings& f) {
  return From(f.Imd, [](const ImdFindings& i) { return i.ImdN; });
}

double Seconds(int64_t frames, const Findings& f) { return static_cast<double>(frames) / f.Rate; }

// The latency at the run's start: a capture clock running off moved it by
// the time the sweep measured it.
std::optional<double> LatencyMs(const Findings& f) {
  if (!f.Sweep) return std::nullopt;
  const double drift = f.Tone ? f.Tone->ClockPpm * 1e-6 * Seconds(f.LatencyAtFrame, f) : 0;
  return 1000.0 * (Seconds(f.Sweep->LatencyFrames, f) - drift);
}
// How far the latency moved over the whole stimulus.
std::optional<double> LatencyDriftMs(const Findings& f) {
  if (!f.Sweep || !f.Tone) return std::nullopt;
  return 1000.0 * f.Tone->ClockPpm * 1e-6 * Seconds(StimulusFrames(f.Rate), f);
}
std::optional<double> Glitches(const Findings& f) {
  return From(f.Tone, [](const ToneFindings& t) { return static_cast<double>(t.GlitchSeconds.size()); });
}

// Graded by its size: running slow is as bad as running fast.
Reading Clock(const Findings& f) {
  if (!f.Tone) return std::nullopt;
  return std::pair{f.Tone->ClockPpm, std::abs(f.Tone->ClockPpm)};
}

// Each row graded by its own deviation from flat, so a card that only falls
// off at the ends does not have its rise graded for the fall.
Reading Response(const Findings& f, bool plus) {
  if (!f.Sweep) return std::nullopt;
  const double deviation = plus ? f.Sweep->ResponsePlus : f.Sweep->ResponseMinus;
  return std::pair{deviation, std::abs(deviation)};
}

Reading Crosstalk(const Findings& f, size_t i) {
  return Plain(From(f.Sweep, [i](const SweepResult& s) { return s.Crosstalk[i]; }));
}

// What bounds a figure from below, if anything: the format's noise floor
// (ratios to the -3 dBFS tone, or to the 7 kHz tone 14 dB below it, when the
// figure holds noise), or the analysis's floor.
// Where a figure stops being a number: below a floor of the format or the
// analysis, or (Range) above the span between full scale and the format's
// noise floor.
enum class Floor { None, Noise, NoiseAgainstTone, NoiseAgainstImd, Analysis, Range };

struct FigureDef {
  const char* Name;
  const char* Caption;
  const char* Unit;
  const char* Rule;  // the grade table's row; "" for no grade
  Reading (*Read)(const ChannelSummary&);
  Floor Bound = Floor::None;
  bool InPercent = false;
};

// The order of the report's table, the command line's lines and the files.
const FigureDef Definitions[] = {
    {"level", "Level received at 1 kHz", "dBFS", "", [](const ChannelSummary& c) { return Plain(c.Levels.ToneDbfs); }},
    {"peak", "Peak received", "dBFS", "", [](const ChannelSummary& c) { return Plain(c.Levels.PeakDbfs); }},
    {"latency", "Round-trip latency", "ms", "latency",
     [](const ChannelSummary& c) { return Plain(LatencyMs(c.Findings)); }},
    {"latency_drift", "Latency drift over the run", "ms", "",
     [](const ChannelSummary& c) { return Plain(LatencyDriftMs(c.Findings)); }},
    {"clock", "Clock offset of the input", "ppm", "clock", [](const ChannelSummary& c) { return Clock(c.Findings); }},
    {"glitches", "Glitches", "", "glitches", [](const ChannelSummary& c) { return Plain(Glitches(c.Findings)); }},
    {"response_plus", "Response above 1 kHz, 40 Hz to 15 kHz", "dB", "response",
     [](const ChannelSummary& c) { return Response(c.Findings, true); }},
    {"response_minus", "Response below 1 kHz, 40 Hz to 15 kHz", "dB", "response",
     [](const ChannelSummary& c) { return Response(c.Findings, false); }},
    {"thd_pct", "THD at 1 kHz, -3 dBFS", "%", "thd", [](const ChannelSummary& c) { return Percent(Thd(c.Findings)); },
     Floor::Analysis, true},
    {"thd_db", "THD at 1 kHz, -3 dBFS", "dB", "thd", [](const ChannelSummary& c) { return Decibels(Thd(c.Findings)); },
     Floor::Analysis},
    {"thdn_pct", "THD+N at 1 kHz, -3 dBFS", "%", "thdn",
     [](const ChannelSummary& c) { return Percent(ThdN(c.Findings)); }, Floor::NoiseAgainstTone, true},
    {"thdn_db", "THD+N at 1 kHz, -3 dBFS", "dB", "thdn",
     [](const ChannelSummary& c) { return Decibels(ThdN(c.Findings)); }, Floor::NoiseAgainstTone},
    {"noise", "Noise level, A-weighted", "dBFS(A)", "noise",
     [](const ChannelSummary& c) { return Plain(c.Findings.NoiseDbfs); }, Floor::Noise},
    {"noise_unweighted", "Noise level, unweighted, 20 Hz to 20 kHz", "dBFS", "",
     [](const ChannelSummary& c) { return Plain(c.Findings.NoiseUnweightedDbfs); }, Floor::Noise},
    {"dynamic_range", "Dynamic range (AES17), A-weighted", "dB(A)", "dynamic_range",
     [](const ChannelSummary& c) { return Plain(c.Findings.DynamicRangeDb); }, Floor::Range},
    {"imd_pct", "IMD (SMPTE 60 Hz + 7 kHz 4:1), against 7 kHz", "%", "imd",
     [](const ChannelSummary& c) { return Percent(Imd(c.Findings)); }, Floor::Analysis, true},
    {"imd_db", "IMD (SMPTE 60 Hz + 7 kHz 4:1), against 7 kHz", "dB", "imd",
     [](const ChannelSummary& c) { return Decibels(Imd(c.Findings)); }, Floor::Analysis},
    {"imdn_pct", "IMD+N (SMPTE 60 Hz + 7 kHz 4:1), against 7 kHz", "%", "imdn",
     [](const ChannelSummary& c) { return Percent(ImdN(c.Findings)); }, Floor::NoiseAgainstImd, true},
    {"imdn_db", "IMD+N (SMPTE 60 Hz + 7 kHz 4:1), against 7 kHz", "dB", "imdn",
     [](const ChannelSummary& c) { return Decibels(ImdN(c.Findings)); }, Floor::NoiseAgainstImd},
    {"crosstalk_100hz", "Crosstalk at 100 Hz", "dB", "crosstalk",
     [](const ChannelSummary& c) { return Crosstalk(c.Findings, 0); }, Floor::Analysis},
    {"crosstalk_1khz", "Crosstalk at 1 kHz", "dB", "crosstalk",
     [](const ChannelSummary& c) { return Crosstalk(c.Findings, 1); }, Floor::Analysis},
    {"crosstalk_10khz", "Crosstalk at 10 kHz", "dB", "crosstalk",
     [](const ChannelSummary& c) { return Crosstalk(c.Findings, 2); }, Floor::Analysis},
};

// The figures read from the tone's last second, which a glitch there
// turns into a measure of the glitch. The glitch search covers the whole
// tone, but the other figures taken from it are not thrown by one: the
// clock leaves a glitch's phase step out, and the level is a power average.
constexpr std::string_view ThdStretch[] = {"thd_pct", "thd_db", "thdn_pct", "thdn_db"};

// Why a figure is no measurement; empty when it is one.
std::string NotMeasured(const FigureDef& d, const ChannelSummary& c) {
  const auto& tone = c.Findings.Tone;
  if (!tone || !tone->ThdGlitchSeconds) return "";
  if (std::find(std::begin(ThdStretch), std::end(ThdStretch), d.Name) == std::end(ThdStretch)) return "";
  char at[32];
  const auto written = std::to_chars(at, at + sizeof at, *tone->ThdGlitchSeconds, std::chars_format::fixed, 2);
  return "glitch at " + std::string(at, written.ptr) + " s";
}

// The bound in dB below which `d` is no number, if any.
std::optional<double> FloorOf(const FigureDef& d, const Format& format) {
  // The tone plays at -3 dBFS; the IMD's 7 kHz tone at a fifth of it.
  const double imdCarrierDbfs = ImdPeakDbfs - Db(ImdRatio + 1);
  switch (d.Bound) {
    case Floor::None:
      return std::nullopt;
    case Floor::Noise:
      return NoiseFloorDbfs(format);
    case Floor::NoiseAgainstTone:
      return std::max(NoiseFloorDbfs(format) - ToneDbfs, AnalysisFloorDb);
    case Floor::NoiseAgainstImd:
      return std::max(NoiseFloorDbfs(format) - imdCarrierDbfs, AnalysisFloorDb);
    case Floor::Analysis:
      return AnalysisFloorDb;
    case Floor::Range:
      return -NoiseFloorDbfs(format);
  }
  return std::nullopt;
}

constexpr int SpectrumPointsPerOctave = 48;

void AddCurves(Report& r, Channel c, const ChannelFindings& f) {
  auto add = [&](const char* name, const char* caption, const char* unit, std::vector<CurvePoint> points,
                 const char* xUnit = "Hz") {
    r.Curves.push_back({name, caption, c, unit, std::move(points), xUnit});
  };
  if (f.Sweep) {
    add("response", "Frequency response, against 1 kHz", "dB", f.Sweep->Response);
    add("thd", "THD versus frequency", "dB", f.Sweep->Thd);
    add("h2", "2nd harmonic versus frequency", "dB", f.Sweep->Second);
    add("h3", "3rd harmonic versus frequency", "dB", f.Sweep->Third);
    add("phase", "Phase, latency removed", "deg", f.Sweep->Phase);
    add("group_delay", "Group delay, latency removed", "ms", f.Sweep->GroupDelay);
    add("impulse", "Impulse response", "FS", f.Sweep->Impulse, "ms");
    add("step", "Step response", "FS", f.Sweep->Step, "ms");
  }
  const std::vector<double> grid = LogFrequencies(BandLowHz, BandHighHz, SpectrumPointsPerOctave);
  if (f.NoiseDbfs) {
    add("noise_spectrum", "Noise spectrum", "dBFS",
        SpectrumCurve(f.NoiseSpectrum, grid, SpectrumPointsPerOctave, Reduce::Mean));
  }
  if (f.Tone) {
    add("tone_spectrum", "1 kHz distortion spectrum", "dBFS",
        SpectrumCurve(f.Tone->Spectrum, grid, SpectrumPointsPerOctave, Reduce::Peak));
  }
}

std::string Printf(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

void AddWarnings(Report& r, Channel c, const ChannelSummary& s) {
  const std::string side(ChannelName(c));
  const double peak = s.Levels.PeakDbfs;
  if (peak > ClippingDbfs) {
    r.Warnings.push_back({WarningKind::Clipping, c,
                          Printf("The %s input peaks at %.1f dBFS and may clip: turn the playback or recording "
                                 "volume down.",
                                 side.c_str(), peak)});
  } else if (peak < TooLowDbfs) {
    r.Warnings.push_back({WarningKind::TooLow, c,
                          Printf("The %s input peaks at only %.1f dBFS, too low to trust the noise figures: turn "
                                 "the playback or recording volume up.",
                                 side.c_str(), peak)});
  }
  if (s.Findings.Tone && !s.Findings.Tone->GlitchSeconds.empty()) {
    const auto& at = s.Findings.Tone->GlitchSeconds;
    r.Warnings.push_back({WarningKind::Glitches, c,
                          Printf("%zu glitch%s on the %s channel (lost, repeated or added samples, or clicks), the "
                                 "first %.2f s into the test: the figures may be wrong.",
                                 at.size(), at.size() == 1 ? "" : "es", side.c_str(), at.front())});
  }
  for (const std::string& segment : s.Findings.Missing) {
    r.Warnings.push_back({WarningKind::ShortCapture, c,
                          Printf("The recording ended before \"%s\" came back on the %s channel: its figures are "
                                 "missing.",
                                 segment.c_str(), side.c_str())});
  }
  for (const std::string& segment : s.Findings.Silent) {
    r.Warnings.push_back({WarningKind::NothingBack, c,
                          Printf("Nothing came back on the %s channel during \"%s\": its figures are missing.",
                                 side.c_str(), segment.c_str())});
  }
}

}  // namespace

double NoiseFloorDbfs(const Format& format) {
  // A float stream's silence is exact, and its steps shrink with the
  // signal: only the analysis bounds it.
  if (format.Float) return AnalysisFloorDb;
  // Rounding noise of one step over the band, against a full-scale sine.
  const double roundingDbfs = -6.0206 * format.Bits - 1.7609;
  return std::max(std::floor((roundingDbfs - 10) / 10) * 10, AnalysisFloorDb);
}

std::vector<std::string> FigureNames() {
  std::vector<std::string> names;
  for (const FigureDef& d : Definitions) names.emplace_back(d.Name);
  for (std::string& name : VoltFigureNames()) names.push_back(std::move(name));
  return names;
}

std::vector<std::string> CurveNames() {
  return {"response", "response_raw",   "thd",          "h2", "h3", "phase", "group_delay", "impulse",
          "step",     "noise_spectrum", "tone_spectrum"};
}

Report ComposeReport(const std::array<ChannelSummary, 2>& channels, const Format& format) {
  Report r;
  r.Measured = format;
  for (const FigureDef& d : Definitions) {
    const std::optional<double> floor = FloorOf(d, format);
    for (Channel c : Channels) {
      const Reading reading = d.Read(channels[static_cast<size_t>(c)]);
      if (!reading) continue;
      Figure f{d.Name, d.Caption, c, reading->first, d.Unit, GradeOf(d.Rule, reading->second)};
      if (floor && d.Bound == Floor::Range && reading->second > *floor) {
        f.Value = *floor;
        f.Above = f.Value;
        f.Rating = GradeOf(d.Rule, *floor);
      } else if (floor && d.Bound != Floor::Range && reading->second < *floor) {
        f.Value = d.InPercent ? 100 * std::pow(10.0, *floor / 20) : *floor;
        f.Below = f.Value;
        f.Rating = GradeOf(d.Rule, *floor);
      }
      if (std::string why = NotMeasured(d, channels[static_cast<size_t>(c)]); !why.empty()) {
        f.Value = std::numeric_limits<double>::quiet_NaN();
        f.Rating = Grade::None;
        f.Invalid = std::move(why);
      }
      r.Figures.push_back(std::move(f));
    }
  }
  for (Channel c : Channels) {
    const ChannelSummary& s = channels[static_cast<size_t>(c)];
    AddCurves(r, c, s.Findings);
    AddWarnings(r, c, s);
    for (double t : s.Findings.Tone ? s.Findings.Tone->GlitchSeconds : std::vector<double>{})
      r.Glitches.push_back({c, t});
  }
  return r;
}

}  // namespace brevanto::report
