/*
 * Turns the analysed loop's findings into warnings about the path between output and input.
 * ChannelsSwapped compares the impulse peak of each sweep on both recorded inputs. SteepEdgeHz
 * scans a response curve for a steep cut-off above 1 kHz. PathWarnings walks both channels'
 * summaries in a fixed order and writes each warning's text, with its numbers formatted by Fixed
 * so the same run gives the same text in any locale. No state is shared between calls.
 */
#include "report/PathChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "report/BandPower.h"

namespace brevanto::report {

namespace {

constexpr double EdgeDb = -3;
constexpr double DownDb = -20;
// An edge this steep falls from EdgeDb to DownDb within half an octave.
const double SteepWithin = std::sqrt(2.0);

// Numbers in the warnings, written alike in every locale: Qt sets the
// process's locale from the environment, and "7,9 kHz" in one file and
// "7.9 kHz" in another would not compare.
std::string Fixed(double value, int decimals) {
  char text[64];
  // std::to_chars ignores the locale, so the decimal point is always '.', unlike printf-style
  // formatting.
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, written.ptr);
}

// One decimal below 10 kHz, two from there on: 7900 gives "7.9 kHz", 22050 gives "22.05 kHz".
std::string Kilohertz(double hz) { return Fixed(hz / 1000, hz < 10000 ? 1 : 2) + " kHz"; }

// Where the curve from `a` to `b` crosses `db`, on a logarithmic frequency axis.
double Crossing(const CurvePoint& a, const CurvePoint& b, double db) {
  // Equal values would divide by zero below.
  if (b.Value == a.Value) return b.Hz;
  const double t = std::clamp((db - a.Value) / (b.Value - a.Value), 0.0, 1.0);
  // Geometric interpolation: a at 8000 Hz and -2 dB, b at 10000 Hz and -4 dB, and -3 dB give t =
  // 0.5 and 8000 * sqrt(1.25), about 8944 Hz.
  return a.Hz * std::pow(b.Hz / a.Hz, t);
}

// The largest impulse a sweep made in one input.
double Strongest(const SweepDeconvolver& d, const CapturedChannel& input, SegmentKind sweep) {
  const auto window = input.AtMost(FindSegment(sweep, d.Rate()).Start - d.Lead(), d.WindowFrames(), 0);
  // With no window in the capture, 0 stands for no impulse, so this input never outweighs the
  // other.
  return window ? d.ImpulsePeak(*window) : 0;
}

std::string Side(Channel c) { return std::string(ChannelName(c)); }

}  // namespace

bool ChannelsSwapped(const SweepDeconvolver& d, const CapturedChannel& left, const CapturedChannel& right) {
  // 20 dB gives a ratio of 10; both sweeps must cross over, since one alone is not taken as
  // swapped.
  const double ratio = std::pow(10.0, SwappedByDb / 20);
  return Strongest(d, right, SegmentKind::SweepLeft) > ratio * Strongest(d, left, SegmentKind::SweepLeft) &&
         Strongest(d, left, SegmentKind::SweepRight) > ratio * Strongest(d, right, SegmentKind::SweepRight);
}

std::optional<double> SteepEdgeHz(std::span<const CurvePoint> response) {
  const auto edge = std::find_if(response.begin(), response.end(),
                                 [](const CurvePoint& p) { return p.Hz > 1000 && p.Value < EdgeDb; });
  // An edge at the first point has no earlier point to interpolate from; reaching the end means
  // the curve never fell 3 dB above 1 kHz.
  if (edge == response.begin() || edge == response.end()) return std::nullopt;
  const auto down = std::find_if(edge, response.end(), [](const CurvePoint& p) { return p.Value < DownDb; });
  if (down == response.end()) return std::nullopt;
  // A notch comes back up; a band's edge does not.
  if (std::any_of(down, response.end(), [](const CurvePoint& p) { return p.Value >= DownDb; })) return std::nullopt;
  const double edgeHz = Crossing(*(edge - 1), *edge, EdgeDb);
  const double downHz = Crossing(*(down - 1), *down, DownDb);
  // With the edge at 8000 Hz, the -20 dB crossing must lie at or below about 11314 Hz.
  if (downHz > SteepWithin * edgeHz) return std::nullopt;
  return edgeHz;
}

std::vector<Warning> PathWarnings(const std::array<ChannelSummary, 2>& channels, bool swapped) {
  std::vector<Warning> warnings;
  if (swapped) {
    warnings.push_back({WarningKind::ChannelsSwapped, std::nullopt,
                        "The channels are crossed: what was played on the left came back on the right input and what "
                        "was played on the right on the left. The figures are given by the channel played."});
  }
  for (Channel c : Channels) {
    const ChannelFindings& f = channels[static_cast<size_t>(c)].Findings;
    if (f.Sweep && f.Sweep->Polarity < 0) {
      warnings.push_back({WarningKind::PolarityInverted, c,
                          "The " + Side(c) +
                              " channel comes back inverted: its impulse response is upside down (a wire pair "
                              "crossed, or an inverting stage)."});
    }
    // Only a channel with sweep findings has a response to check.
    if (const auto edge = f.Sweep ? SteepEdgeHz(f.Sweep->Response) : std::nullopt) {
      warnings.push_back({WarningKind::BandLimited, c,
                          "The " + Side(c) + " channel's response falls off steeply above " + Kilohertz(*edge) +
                              ", well below the " + Kilohertz(f.Rate / 2.0) +
                              " the rate allows: a sound server or driver may be resampling through a lower rate."});
    }
    // An offset of 0.002 is about -54 dBFS, above -60, and reads as 0.200 % of full scale.
    if (f.DcOffset && Db(std::abs(*f.DcOffset)) > DcOffsetDbfs) {
      warnings.push_back({WarningKind::DcOffset, c,
                          "The " + Side(c) + " input carries a DC offset of " + Fixed(Db(std::abs(*f.DcOffset)), 1) +
                              " dBFS (" + Fixed(100 * *f.DcOffset, 3) + " % of full scale)."});
    }
  }
  const double left = channels[0].Levels.ToneDbfs, right = channels[1].Levels.ToneDbfs;
  // Left at -6.0 and right at -6.7 dBFS differ by 0.7 dB, more than 0.5, so the left is named the
  // higher.
  if (std::abs(right - left) > LevelMismatchDb) {
    const bool rightHigher = right > left;
    warnings.push_back({WarningKind::LevelMismatch, std::nullopt,
                        std::string("Left and right come back at different levels: the ") +
                            (rightHigher ? "right" : "left") + " channel is " + Fixed(std::abs(right - left), 1) +
                            " dB above the " + (rightHigher ? "left" : "right") + " at 1 kHz (" +
                            Fixed(rightHigher ? right : left, 1) + " against " + Fixed(rightHigher ? left : right, 1) +
                            " dBFS): check the balance and both channels' gains."});
  }
  return warnings;
}

}  // namespace brevanto::report
