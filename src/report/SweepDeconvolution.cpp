#include "report/SweepDeconvolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/BandPower.h"
#include "report/LoopPhase.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

namespace {

constexpr int CurvePointsPerOctave = 24;
constexpr double PhaseLowHz = 12;

// A gate around a response's start: a half-Hann rise over the `Before`
// frames ahead of it, then `After` frames of which the last `Fall` fall
// away as a half-Hann.
struct Gate {
  int64_t Before, After, Fall;
};

int64_t Ms(int64_t milliseconds, int rate) { return milliseconds * rate / 1000; }

// The gates and transforms at one rate, their times the same at every rate.
struct Timing {
  explicit Timing(int rate)
      : Rate(rate),
        Linear{Ms(10, rate), Ms(200, rate), Ms(50, rate)},
        HarmonicBefore(Ms(5, rate)),
        HarmonicAfterMost(Ms(100, rate)),
        GateLength(TransformFor(rate)),
        BinHz(static_cast<double>(rate) / GateLength) {}

  // Each gated response is transformed with bins of 2.7 Hz or finer: 16384
  // points at 44.1 kHz.
  static int TransformFor(int rate) {
    int n = 1024;
    while (rate / static_cast<double>(n) > 2.7) n *= 2;
    return n;
  }

  double HarmonicLeadFrames(int k) const { return SweepTimeConstant() * std::log(k) * Rate; }

  // Gate k (1: the linear response, k > 1: harmonic k). A harmonic's gate
  // ends where the next one toward the linear response begins.
  Gate For(int k) const {
    if (k == 1) return Linear;
    const int64_t before = k == 2 ? Linear.Before : HarmonicBefore;
    const int64_t room = std::llround(HarmonicLeadFrames(k) - HarmonicLeadFrames(k - 1)) - before;
    const int64_t after = std::min(HarmonicAfterMost, room);
    return {HarmonicBefore, after, after / 4};
  }

  int Rate;
  // The linear response's gate holds 200 ms: a 20 Hz high-pass has died
  // away to -77 dB by then.
  Gate Linear;
  int64_t HarmonicBefore, HarmonicAfterMost;
  int GateLength;
  double BinHz;
};

double GateWeight(int64_t i, const Gate& g) {
  auto rise = [](double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); };
  if (i < g.Before) return rise(static_cast<double>(i) / g.Before);
  const int64_t fromEnd = g.Before + g.After - i;
  return fromEnd < g.Fall ? rise(static_cast<double>(fromEnd) / g.Fall) : 1.0;
}

dsp::Spectrum GatedSpectrum(const std::vector<double>& y, int64_t start, const Gate& g, int length) {
  std::vector<double> piece(static_cast<size_t>(g.Before + g.After), 0.0);
  for (int64_t i = 0; i < static_cast<int64_t>(piece.size()); ++i) {
    const int64_t at = start - g.Before + i;
    if (at >= 0 && at < static_cast<int64_t>(y.size()))
      piece[static_cast<size_t>(i)] = y[static_cast<size_t>(at)] * GateWeight(i, g);
  }
  return dsp::ForwardTransform(piece, length);
}

std::vector<double> Magnitudes(const dsp::Spectrum& bins) {
  std::vector<double> magnitudes(bins.size());
  std::transform(bins.begin(), bins.end(), magnitudes.begin(), [](auto b) { return std::abs(b); });
  return magnitudes;
}

std::vector<double> GatedMagnitudes(const std::vector<double>& y, int64_t start, const Gate& g, int length) {
  return Magnitudes(GatedSpectrum(y, start, g, length));
}

double MagnitudeAt(const std::vector<double>& m, double hz, double binHz) {
  const double position = hz / binHz;
  const auto i = std::min(static_cast<size_t>(position), m.size() - 2);
  const double frac = position - static_cast<double>(i);
  return m[i] * (1 - frac) + m[i + 1] * frac;
}

// The driven channel's response to harmonic k (or the linear one), divided
// by the reference's.
struct Transfer {
  const std::vector<double>& Measured;
  const std::vector<double>& Reference;
  double BinHz;
  double At(double hz) const {
    const double r = MagnitudeAt(Reference, hz, BinHz);
    return r > 0 ? MagnitudeAt(Measured, hz, BinHz) / r : 0;
  }
};

// The other channel against the driven one, by power within a sixth of an
// octave each side of `hz`.
double CrosstalkAt(const std::vector<double>& other, const std::vector<double>& driven, double hz, double binHz) {
  const double edge = std::exp2(1.0 / 6);
  const auto first = static_cast<size_t>(std::ceil(hz / edge / binHz));
  const auto last = std::min(static_cast<size_t>(std::floor(hz * edge / binHz)), driven.size() - 1);
  double o = 0, d = 0;
  for (size_t k = first; k <= last; ++k) {
    o += other[k] * other[k];
    d += driven[k] * driven[k];
  }
  return d > 0 ? 10 * std::log10(std::max(o / d, 1e-30)) : 0;
}

// What the deconvolution turns the sweep into: a steep minimum-phase
// high-pass (two 4th-order Butterworth sections at 15 Hz), whose response
// is short and lies wholly after its start. Below the sweep's range the
// inverse has nothing to work with; a sharp edge there would ring far
// beyond any gate, on both sides.
std::complex<double> Shaping(double hz) {
  const std::complex<double> s(0, hz / 15);
  std::complex<double> h = 1;
  for (double q : {0.54119610014619698, 1.3065629648763766}) h *= s * s / (s * s + s / q + 1.0);
  return h * h;
}

// The response curve against 1 kHz and its extremes within the figure's
// range: both ends and every bin between them.
void AddResponse(const Transfer& linear, double topHz, SweepResult& r) {
  const double atKiloHertz = linear.At(1000);
  const double binHz = linear.BinHz;
  for (double hz : LogFrequencies(BandLowHz, topHz, CurvePointsPerOctave)) {
    r.Response.push_back({hz, Db(linear.At(hz) / atKiloHertz)});
  }
  std::vector<double> range = {ResponseLowHz, ResponseHighHz};
  for (double hz = std::ceil(ResponseLowHz / binHz) * binHz; hz < ResponseHighHz; hz += binHz) range.push_back(hz);
  for (double hz : range) {
    const double db = Db(linear.At(hz) / atKiloHertz);
    r.ResponsePlus = std::max(r.ResponsePlus, db);
    r.ResponseMinus = std::min(r.ResponseMinus, db);
  }
}

// Both gates start the same number of frames ahead of their peaks, so the
// ratio of the gated spectra is the loop's transfer function with the
// latency's whole frames removed.
void AddPhase(const dsp::Spectrum& measured, const dsp::Spectrum& reference, int rate, SweepResult& r) {
  dsp::Spectrum transfer(measured.size());
  for (size_t k = 0; k < transfer.size(); ++k) {
    if (std::abs(reference[k]) > 0) transfer[k] = measured[k] / reference[k];
  }
  // At its bottom, the deconvolution's own high-pass leaves the octave below
  // 20 Hz measured down to about 12 Hz.
  const double top = SweepTopHz(rate);
  LoopPhaseResult p = LoopPhase(transfer, rate, PhaseLowHz, top, LogFrequencies(BandLowHz, top, CurvePointsPerOctave));
  r.DelayFrames = static_cast<double>(r.LatencyFrames) + p.DelayFrames;
  r.Phase = std::move(p.Phase);
  r.GroupDelay = std::move(p.GroupDelay);
  r.Impulse = std::move(p.Impulse);
  r.Step = std::move(p.Step);
}

// Harmonic k of a fundamental at f lies at k f; only harmonics the sweep
// reached count.
void AddHarmonics(const std::vector<Transfer>& transfers, double topHz, SweepResult& r) {
  for (double hz : LogFrequencies(BandLowHz, topHz / 2, CurvePointsPerOctave)) {
    const double fundamental = transfers[0].At(hz);
    double harmonics = 0;
    for (int k = 2; k <= HighestHarmonic && k * hz <= topHz; ++k) {
      const double h = transfers[static_cast<size_t>(k - 1)].At(k * hz);
      harmonics += h * h;
      if (k == 2) r.Second.push_back({hz, Db(h / fundamental)});
      if (k == 3) r.Third.push_back({hz, Db(h / fundamental)});
    }
    r.Thd.push_back({hz, Db(std::sqrt(harmonics) / fundamental)});
  }
}

// Where |y| is largest from `first` to `last`.
int64_t PeakIn(const std::vector<double>& y, int64_t first, int64_t last) {
  int64_t peak = first;
  for (int64_t i = first; i <= last; ++i) {
    if (std::abs(y[static_cast<size_t>(i)]) > std::abs(y[static_cast<size_t>(peak)])) peak = i;
  }
  return peak;
}

// Around its peak an upright response rises further than it dips; one
// upside down dips further. A response that rings as far either way has no
// sign to tell.
constexpr double PolarityMargin = 1.5;

int PolarityAt(const std::vector<double>& y, int64_t peak, double referenceSign, int rate) {
  double up = 0, down = 0;
  const int64_t reach = Ms(1, rate);
  const int64_t first = std::max<int64_t>(peak - reach, 0);
  const int64_t last = std::min<int64_t>(peak + reach, static_cast<int64_t>(y.size()) - 1);
  for (int64_t i = first; i <= last; ++i) {
    const double v = referenceSign * y[static_cast<size_t>(i)];
    up = std::max(up, v);
    down = std::max(down, -v);
  }
  if (down > PolarityMargin * up) return -1;
  return up > PolarityMargin * down ? 1 : 0;
}

}  // namespace

SweepDeconvolver::SweepDeconvolver(std::span<const double> sweep, int rate)
    : rate_(rate),
      lead_(Ms(10, rate)),
      sweepFrames_(static_cast<int64_t>(sweep.size())),
      windowFrames_(lead_ + sweepFrames_ + MaxLatencyFramesAt(rate) + Timing(rate).Linear.After),
      transformLength_(dsp::FastLength(static_cast<int>(windowFrames_ + sweepFrames_))) {
  // The sweep's spectral inverse, kept finite where the sweep has nothing,
  // shaped and moved on by the sweep's length so that the responses land
  // after their causes.
  const dsp::Spectrum x = dsp::ForwardTransform(sweep, transformLength_);
  double strongest = 0;
  for (const auto& v : x) strongest = std::max(strongest, std::norm(v));
  const double floor = 1e-7 * strongest;
  inverse_.resize(x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    const double cycles = static_cast<double>(k) / transformLength_;
    const auto later = std::polar(1.0, -2 * std::numbers::pi * cycles * static_cast<double>(sweepFrames_));
    inverse_[k] = Shaping(cycles * rate) * std::conj(x[k]) / (std::norm(x[k]) + floor) * later;
  }

  std::vector<double> played(static_cast<size_t>(windowFrames_), 0.0);
  std::copy(sweep.begin(), sweep.end(), played.begin() + lead_);
  reference_ = Deconvolve(played);
  referencePeak_ = PeakIn(reference_, 0, static_cast<int64_t>(reference_.size()) - 1);
  const Timing t(rate);
  referenceLinear_ = GatedSpectrum(reference_, referencePeak_, t.Linear, t.GateLength);
  referenceMagnitudes_[0] = Magnitudes(referenceLinear_);
  for (int k = 2; k <= HighestHarmonic; ++k) {
    referenceMagnitudes_[static_cast<size_t>(k - 1)] =
        GatedMagnitudes(reference_, referencePeak_, t.For(k), t.GateLength);
  }
}

int64_t SweepDeconvolver::HeldFramesNeeded(int64_t latencyFrames) const {
  return lead_ + latencyFrames + sweepFrames_ + Timing(rate_).Linear.After;
}

std::vector<double> SweepDeconvolver::Deconvolve(std::span<const double> window) const {
  dsp::Spectrum bins = dsp::ForwardTransform(window, transformLength_);
  for (size_t k = 0; k < bins.size(); ++k) bins[k] *= inverse_[k];
  std::vector<double> y = dsp::InverseTransform(bins, transformLength_);
  y.resize(static_cast<size_t>(windowFrames_ + sweepFrames_ - 1));
  return y;
}

std::optional<SweepResult> SweepDeconvolver::Analyze(std::span<const double> driven,
                                                     std::span<const double> other) const {
  const Timing t(rate_);
  const std::vector<double> y = Deconvolve(driven);
  const int64_t peak = PeakIn(y, referencePeak_ - lead_, referencePeak_ + MaxLatencyFramesAt(rate_));
  std::array<std::vector<double>, HighestHarmonic> measured;
  const dsp::Spectrum linear = GatedSpectrum(y, peak, t.Linear, t.GateLength);
  measured[0] = Magnitudes(linear);
  for (int k = 2; k <= HighestHarmonic; ++k) {
    const int64_t start = peak - std::llround(t.HarmonicLeadFrames(k));
    measured[static_cast<size_t>(k - 1)] = GatedMagnitudes(y, start, t.For(k), t.GateLength);
  }
  std::vector<Transfer> transfers;
  for (size_t k = 0; k < measured.size(); ++k) transfers.push_back({measured[k], referenceMagnitudes_[k], t.BinHz});
  if (!(transfers[0].At(1000) > 0)) return std::nullopt;

  SweepResult r;
  r.LatencyFrames = peak - referencePeak_;
  r.Polarity = PolarityAt(y, peak, reference_[static_cast<size_t>(referencePeak_)] < 0 ? -1 : 1, rate_);
  const double top = SweepTopHz(rate_);
  AddResponse(transfers[0], top, r);
  AddHarmonics(transfers, top, r);
  AddPhase(linear, referenceLinear_, rate_, r);
  // The other channel ends where the gate does: the next sweep, which
  // drives that channel, must leave no trace in it.
  std::vector<double> alone(other.begin(), other.end());
  const auto end = std::clamp<int64_t>(lead_ + r.LatencyFrames + sweepFrames_ + t.Linear.After, 0, alone.size());
  std::fill(alone.begin() + end, alone.end(), 0.0);
  const std::vector<double> crossing = GatedMagnitudes(Deconvolve(alone), peak, t.Linear, t.GateLength);
  for (size_t i = 0; i < CrosstalkHz.size(); ++i)
    r.Crosstalk[i] = CrosstalkAt(crossing, measured[0], CrosstalkHz[i], t.BinHz);
  return r;
}

double SweepDeconvolver::ImpulsePeak(std::span<const double> window) const {
  const std::vector<double> y = Deconvolve(window);
  const int64_t peak = PeakIn(y, referencePeak_ - lead_, referencePeak_ + MaxLatencyFramesAt(rate_));
  return std::abs(y[static_cast<size_t>(peak)] / reference_[static_cast<size_t>(referencePeak_)]);
}

}  // namespace brevanto::report
