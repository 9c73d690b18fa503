#include "report/LoopPhase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/FftwTransforms.h"

namespace brevanto::report {

namespace {

using Complex = std::complex<double>;
constexpr double Pi = std::numbers::pi;

// The excess phase is fitted where every loop has plenty of signal and the
// continued magnitude outside the band has least effect.
constexpr double FitLowHz = 200;
constexpr double FitHighHz = 8000;
// Magnitudes more than this far (in nepers, about 200 dB) below the band's
// strongest are taken as this far: the zeros at 0 Hz and at the Nyquist
// frequency would otherwise be infinitely deep.
constexpr double DeepestNepers = 23;
// A zero of higher order than this at either end is no loop's.
constexpr double SteepestSlope = 12;

class Bins {
 public:
  Bins(std::span<const Complex> bins, int rate)
      : bins_(bins), length_(2 * (static_cast<int>(bins.size()) - 1)), binHz_(static_cast<double>(rate) / length_) {}

  int Length() const { return length_; }
  double BinHz() const { return binHz_; }
  size_t Count() const { return bins_.size(); }
  double HzOf(size_t k) const { return static_cast<double>(k) * binHz_; }

  // Linear between the two bins around `hz`.
  Complex At(double hz) const {
    const double position = std::clamp(hz / binHz_, 0.0, static_cast<double>(bins_.size() - 1));
    const auto i = std::min(static_cast<size_t>(position), bins_.size() - 2);
    const double frac = position - static_cast<double>(i);
    return bins_[i] * (1 - frac) + bins_[i + 1] * frac;
  }
  double LogMagnitudeAt(double hz) const { return std::log(std::max(std::abs(At(hz)), 1e-300)); }

 private:
  std::span<const Complex> bins_;
  int length_;
  double binHz_;
};

// ln |H| over the whole circle, measured within the band and continued
// beyond it.
std::vector<double> LogMagnitudes(const Bins& t, double lowHz, double highHz, int rate) {
  const double nyquist = rate / 2.0;
  constexpr double step = 500;
  constexpr double span = 1.25;
  const double lowSlope =
      std::clamp((t.LogMagnitudeAt(span * lowHz) - t.LogMagnitudeAt(lowHz)) / std::log(span), 0.0, SteepestSlope);
  const double highSlope = std::clamp((t.LogMagnitudeAt(highHz) - t.LogMagnitudeAt(highHz - step)) /
                                          std::log((nyquist - highHz) / (nyquist - highHz + step)),
                                      0.0, SteepestSlope);
  std::vector<double> m(t.Count());
  double strongest = -1e300;
  for (size_t k = 0; k < m.size(); ++k) {
    const double hz = t.HzOf(k);
    if (hz < lowHz) {
      m[k] = t.LogMagnitudeAt(lowHz) + lowSlope * std::log(std::max(hz, t.BinHz() / 2) / lowHz);
    } else if (hz > highHz) {
      m[k] =
          t.LogMagnitudeAt(highHz) + highSlope * std::log(std::max(nyquist - hz, t.BinHz() / 2) / (nyquist - highHz));
    } else {
      m[k] = t.LogMagnitudeAt(hz);
      strongest = std::max(strongest, m[k]);
    }
  }
  for (double& v : m) v = std::max(v, strongest - DeepestNepers);
  return m;
}

// The phase of the minimum-phase system with these log magnitudes: the
// cepstrum folded onto positive quefrencies and transformed back.
std::vector<double> MinimumPhase(const std::vector<double>& logMagnitudes, int length) {
  std::vector<Complex> spectrum(logMagnitudes.begin(), logMagnitudes.end());
  std::vector<double> cepstrum = dsp::InverseTransform(spectrum, length);
  const auto half = static_cast<size_t>(length / 2);
  for (size_t n = 1; n < half; ++n) cepstrum[n] *= 2;
  std::fill(cepstrum.begin() + static_cast<long>(half) + 1, cepstrum.end(), 0.0);
  const dsp::Spectrum folded = dsp::ForwardTransform(cepstrum, length);
  std::vector<double> phase(folded.size());
  std::transform(folded.begin(), folded.end(), phase.begin(), [](Complex c) { return c.imag(); });
  return phase;
}

struct Excess {
  double DelayFrames = 0;
  bool Inverted = false;  // the excess phase lies nearer 180 degrees than 0
};

// The slope of the excess phase over the fit's band, in frames. The phase
// is first turned so that its mean direction is 0, so an inverted loop
// (180 degrees throughout) fits as well as any other.
Excess ExcessOf(const Bins& t, const std::vector<double>& minimumPhase, double highHz, int rate) {
  std::vector<std::pair<double, double>> points;  // radians per frame, excess phase
  Complex direction = 0;
  for (size_t k = 1; k < t.Count(); ++k) {
    const double hz = t.HzOf(k);
    if (hz < FitLowHz || hz > std::min(FitHighHz, highHz)) continue;
    const Complex excess = t.At(hz) * std::polar(1.0, -minimumPhase[k]);
    if (std::abs(excess) == 0) continue;
    direction += excess / std::abs(excess);
    points.emplace_back(2 * Pi * hz / rate, std::arg(excess));
  }
  if (points.size() < 2) return {};
  const double turn = std::arg(direction);
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (auto [w, e] : points) {
    const double y = std::remainder(e - turn, 2 * Pi);
    sx += w, sy += y, sxx += w * w, sxy += w * y;
  }
  const auto n = static_cast<double>(points.size());
  return {-(n * sxy - sx * sy) / (n * sxx - sx * sx), std::abs(turn) > Pi / 2};
}

}  // namespace

LoopPhaseResult LoopPhase(std::span<const Complex> transfer, int rate, double lowHz, double highHz,
                          std::span<const double> frequencies) {
  const Bins t(transfer, rate);
  LoopPhaseResult r;
  const std::vector<double> logMagnitudes = LogMagnitudes(t, lowHz, highHz, rate);
  const std::vector<double> minimumPhase = MinimumPhase(logMagnitudes, t.Length());
  const Excess excess = ExcessOf(t, minimumPhase, highHz, rate);
  r.DelayFrames = excess.DelayFrames;
  // The transfer with the delay removed.
  const auto aligned = [&](double hz) { return t.At(hz) * std::polar(1.0, 2 * Pi * hz / rate * r.DelayFrames); };
  for (double hz : frequencies) {
    r.Phase.push_back({hz, std::arg(aligned(hz)) * 180 / Pi});
    const double step = t.BinHz();
    const double turned = std::arg(aligned(hz + step) * std::conj(aligned(hz - step)));
    r.GroupDelay.push_back({hz, -turned / (2 * Pi * 2 * step) * 1000});
  }

  // Outside the band the division gives nothing to go by: there the loop is
  // taken as the minimum-phase system of the continued magnitude, so that a
  // flat loop's step stays flat and a coupling capacitor's step droops, with
  // the band's polarity.
  std::vector<Complex> whole(t.Count());
  for (size_t k = 0; k < whole.size(); ++k) {
    const double hz = t.HzOf(k);
    whole[k] = hz >= lowHz && hz <= highHz
                   ? transfer[k] * std::polar(1.0, 2 * Pi * hz / rate * r.DelayFrames)
                   : std::polar(std::exp(logMagnitudes[k]) * (excess.Inverted ? -1 : 1), minimumPhase[k]);
  }
  const std::vector<double> h = dsp::InverseTransform(whole, t.Length());
  const auto at = [&h](int64_t n) {
    const auto size = static_cast<int64_t>(h.size());
    return h[static_cast<size_t>(((n % size) + size) % size)];
  };
  const auto first = -std::llround(ImpulseBeforeMs * rate / 1000);
  const auto last = std::llround(ImpulseAfterMs * rate / 1000);
  double step = 0;
  for (int64_t n = first; n <= last; ++n) {
    const double ms = 1000.0 * static_cast<double>(n) / rate;
    step += at(n);
    r.Impulse.push_back({ms, at(n)});
    r.Step.push_back({ms, step});
  }
  return r;
}

}  // namespace brevanto::report
