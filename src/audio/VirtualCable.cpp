#include "audio/VirtualCable.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/SignalFormat.h"

namespace brevanto {

namespace {

constexpr double FullScale = 32767;
// How far the capture may drift from the output before it slips back by
// the same amount, dropping or repeating 100 ms as a real loop whose clocks
// differ does when a buffer runs over or dry.
constexpr int64_t SlipFrames = BlockFramesConst;

double Linear(double db) { return std::pow(10.0, db / 20); }

bool Faulty(const VirtualConfig& c) {
  return c.H2Db != NoLevelDb || c.H3Db != NoLevelDb || c.CrosstalkDb != NoLevelDb || c.RatePpm != 0 || c.GlitchS != 0 ||
         c.Swap || c.InvertLeft || c.InvertRight || c.BandHz != 0 || c.BalanceDb != 0 || c.Dc != 0;
}

// An 8th-order Butterworth low-pass as four sections: steeper than any
// converter's gentle roll-off, as steep as a resampler's band edge.
std::array<dsp::Biquad, 4> BandEdge(double cornerHz) {
  std::array<dsp::Biquad, 4> sections;
  for (size_t k = 0; k < sections.size(); ++k) {
    const double q = 1 / (2 * std::cos((2.0 * static_cast<double>(k) + 1) * std::numbers::pi / 16));
    sections[k] = dsp::Biquad::LowPass(cornerHz, SampleRateHz, q);
  }
  return sections;
}

// The cubic whose full-scale sine has a 2nd harmonic of h2 and a 3rd of h3
// against its fundamental: x + c2 x^2 + c3 x^3 gives a fundamental of
// 1 + 3 c3 / 4, a 2nd harmonic of c2 / 2 and a 3rd of c3 / 4.
void Cubic(const VirtualConfig& c, double& c2, double& c3) {
  const double h2 = Linear(c.H2Db), h3 = Linear(c.H3Db);
  c3 = 4 * h3 / (1 - 3 * h3);
  c2 = 2 * h2 * (1 + 0.75 * c3);
}

std::shared_ptr<const dsp::SincInterpolator> SharedInterpolator() {
  static const auto shared = std::make_shared<const dsp::SincInterpolator>();
  return shared;
}

}  // namespace

VirtualCable::VirtualCable(const VirtualConfig& config, unsigned seed)
    : latency_(LongestDelay(config)),
      gain_(static_cast<float>(std::pow(10.0, config.GainDb / 20))),
      noise_(config, seed),
      faulty_(Faulty(config)),
      leak_(Linear(config.CrosstalkDb)),
      swap_(config.Swap),
      leftGain_(config.InvertLeft ? -1 : 1),
      rightGain_((config.InvertRight ? -1 : 1) * Linear(config.BalanceDb)),
      dc_(config.Dc * FullScale),
      band_(CornerActs(config.BandHz, SampleRateHz)),
      rate_(1 + config.RatePpm * 1e-6),
      glitchFrames_(config.GlitchS * SampleRateHz) {
  if (CornerActs(config.HighPassHz, SampleRateHz)) hpL_ = hpR_ = dsp::Biquad::HighPass(config.HighPassHz, SampleRateHz);
  if (CornerActs(config.LowPassHz, SampleRateHz)) lpL_ = lpR_ = dsp::Biquad::LowPass(config.LowPassHz, SampleRateHz);
  if (band_) bandL_ = bandR_ = BandEdge(config.BandHz);
  Cubic(config, c2_, c3_);
  if (config.RatePpm != 0) interpolator_ = SharedInterpolator();
  // The analog side from the latency back to the farthest the capture may
  // drift, and the interpolator's frames on either side.
  if (faulty_) analog_.assign(static_cast<size_t>(latency_ + SlipFrames + 2 * dsp::SincInterpolator::Taps), {});
}

int64_t VirtualCable::LongestDelay(const VirtualConfig& config) { return FramesOf(config.LatencyMs / 1000); }

StereoFrame VirtualCable::Record(const DelayLine& played, int64_t t) {
  if (faulty_) {
    analog_[static_cast<size_t>(t) % analog_.size()] = Analog(played.At(t));
    const StereoFrame heard = Captured(CapturePosition(t));
    const float rightNoise = noise_.Next();
    const float leftNoise = noise_.Next();
    return {heard.L + leftNoise, heard.R + rightNoise};
  }
  const StereoFrame& x = played.At(t - latency_);
  const double left = lpL_.Process(hpL_.Process(x.L));
  const double right = lpR_.Process(hpR_.Process(x.R));
  // Right before left: the order the cable has always drawn its noise in,
  // so a run with the same settings records the same samples.
  const float rightNoise = noise_.Next();
  const float leftNoise = noise_.Next();
  return {static_cast<float>(left) * gain_ + leftNoise, static_cast<float>(right) * gain_ + rightNoise};
}

StereoFrame VirtualCable::Analog(const StereoFrame& x) {
  const auto bend = [this](double v) {
    v /= FullScale;
    return (v + c2_ * v * v + c3_ * v * v * v) * FullScale;
  };
  const double l = bend(x.L), r = bend(x.R);
  double left = lpL_.Process(hpL_.Process(l + leak_ * r));
  double right = lpR_.Process(hpR_.Process(r + leak_ * l));
  if (band_) {
    for (dsp::Biquad& s : bandL_) left = s.Process(left);
    for (dsp::Biquad& s : bandR_) right = s.Process(right);
  }
  StereoFrame out{static_cast<float>(left * gain_ * leftGain_ + dc_),
                  static_cast<float>(right * gain_ * rightGain_ + dc_)};
  // The wires cross at the input: each channel's own faults stay with the
  // channel played, as the report names them.
  if (swap_) std::swap(out.L, out.R);
  return out;
}

double VirtualCable::CapturePosition(int64_t t) {
  if (first_ < 0) first_ = t;
  const int64_t n = t - first_;  // capture frames so far
  // The frame lost k glitches in comes when the capture has taken k x
  // glitch_s of the output's frames, counting the lost ones.
  while (glitchFrames_ > 0 && n + lost_ >= std::llround((lost_ + 1) * glitchFrames_)) ++lost_;
  // How far the capture lags the output beyond the latency: it may run
  // ahead by the latency, less the frames the interpolator needs after the
  // one it samples, since the analog side is known only up to the present.
  const double behind = static_cast<double>(n) - static_cast<double>(n + lost_) / rate_ + slip_;
  const double least = static_cast<double>((interpolator_ ? dsp::SincInterpolator::Lookahead : 0) - latency_);
  if (behind < least) slip_ += SlipFrames;
  if (behind > SlipFrames) slip_ -= SlipFrames;
  return static_cast<double>(first_ - latency_) + static_cast<double>(n + lost_) / rate_ - slip_;
}

StereoFrame VirtualCable::Captured(double at) const {
  const auto frame = [this](int64_t i) -> const StereoFrame& {
    return analog_[static_cast<size_t>(i) % analog_.size()];
  };
  if (!interpolator_) return frame(std::llround(at));
  const double left = interpolator_->At([&frame](int64_t i) { return frame(i).L; }, at);
  const double right = interpolator_->At([&frame](int64_t i) { return frame(i).R; }, at);
  return {static_cast<float>(left), static_cast<float>(right)};
}

}  // namespace brevanto
