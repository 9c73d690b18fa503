// Phase, group delay, impulse and step responses against cables whose
// filters give them exactly: the RBJ sections' coefficients are worked out
// here, apart from the cable's own code, and evaluated on the unit circle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>

#include "ReportFixture.h"
#include "report/LoopPhase.h"

namespace brevanto::test {
namespace {

using report::Channel;
using report::Channels;
using report::ReportRate;
constexpr double Pi = std::numbers::pi;

// One second-order section, b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2.
struct Section {
  double B0, B1, B2, A1, A2;

  // Evaluates the section on the unit circle; z1 is z^-1 = e^(-j 2 pi hz / ReportRate).
  std::complex<double> At(double hz) const {
    const std::complex<double> z1 = std::polar(1.0, -2 * Pi * hz / ReportRate);
    return (B0 + B1 * z1 + B2 * z1 * z1) / (1.0 + A1 * z1 + A2 * z1 * z1);
  }
};

// The audio EQ cookbook's high-pass and low-pass at Q 1/sqrt(2).
Section Rbj(bool highPass, double cornerHz) {
  const double w0 = 2 * Pi * cornerHz / ReportRate, cosine = std::cos(w0);
  // The divisor 2 * sqrt(0.5) equals 2Q for Q = 1/sqrt(2).
  const double alpha = std::sin(w0) / (2 * std::sqrt(0.5)), a0 = 1 + alpha;
  const double b1 = highPass ? -(1 + cosine) : 1 - cosine;
  // b0 = b2 = |b1| / 2: (1 + cos w0) / 2 for the high-pass and (1 - cos w0) / 2 for the low-pass.
  // Every coefficient is divided by a0.
  return {std::abs(b1) / 2 / a0, b1 / a0, std::abs(b1) / 2 / a0, -2 * cosine / a0, (1 - alpha) / a0};
}

std::vector<Section> Filters(const LoopModel& m) {
  std::vector<Section> f;
  // A corner of 0 adds no section, so the Flat cable has no filters and FiltersAt returns 1.
  if (m.HighPassHz > 0) f.push_back(Rbj(true, m.HighPassHz));
  if (m.LowPassHz > 0) f.push_back(Rbj(false, m.LowPassHz));
  return f;
}

std::complex<double> FiltersAt(const LoopModel& m, double hz) {
  std::complex<double> h = 1;
  for (const Section& s : Filters(m)) h *= s.At(hz);
  return h;
}

double PhaseDegrees(const LoopModel& m, double hz) { return std::arg(FiltersAt(m, hz)) * 180 / Pi; }

double GroupDelayMs(const LoopModel& m, double hz) {
  const double d = 0.01;
  // The phase step across plus or minus 0.01 Hz comes from multiplying by the conjugate, which
  // avoids wrapping. Dividing by 2 pi times 0.02 Hz gives seconds, and multiplying by 1000 gives
  // ms; latency is not included.
  return -std::arg(FiltersAt(m, hz + d) * std::conj(FiltersAt(m, hz - d))) / (2 * Pi * 2 * d) * 1000;
}

// The cable's answer to a full-scale step, `frames` after it starts.
double StepTruth(const LoopModel& m, int64_t frames) {
  double y = std::pow(10.0, m.GainDb / 20);
  // There are frames + 1 samples of the step's height, so x.back() is the output `frames` after
  // the first sample.
  std::vector<double> x(static_cast<size_t>(frames + 1), y);
  for (const Section& s : Filters(m)) {
    // Each section starts from rest and filters the previous section's output in place.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
      const double out = s.B0 * v + s.B1 * x1 + s.B2 * x2 - s.A1 * y1 - s.A2 * y2;
      x2 = x1, x1 = v, y2 = y1, y1 = out;
      v = out;
    }
  }
  return x.back();
}

// The value of `curve` nearest `x`.
double ValueAt(const report::Curve& curve, double x) {
  // This needs a non-empty curve; with equal distances, the earlier point wins.
  const report::CurvePoint* best = &curve.Points.front();
  for (const report::CurvePoint& p : curve.Points) {
    if (std::abs(p.Hz - x) < std::abs(best->Hz - x)) best = &p;
  }
  return best->Value;
}

// Linear between the curve's points around `hz`.
double Interpolated(const report::Curve& curve, double hz) {
  for (size_t i = 1; i < curve.Points.size(); ++i) {
    const report::CurvePoint &a = curve.Points[i - 1], &b = curve.Points[i];
    // This assumes ascending x; a frequency outside every interval records a failure and returns
    // 0.
    if (hz >= a.Hz && hz <= b.Hz) return a.Value + (b.Value - a.Value) * (hz - a.Hz) / (b.Hz - a.Hz);
  }
  ADD_FAILURE() << curve.Name << " does not reach " << hz << " Hz";
  return 0;
}

// Wraps the difference into plus or minus 180 degrees: remainder(179 - (-179), 360) = -2.
double AngleBetween(double a, double b) { return std::remainder(a - b, 360.0); }

struct CableCase {
  std::string Name;
  LoopModel Model;
};

LoopModel Cable(double latencyMs, double highPassHz, double lowPassHz, double gainDb = -3) {
  LoopModel m;
  m.LatencyMs = latencyMs;
  m.HighPassHz = highPassHz;
  m.LowPassHz = lowPassHz;
  m.GainDb = gainDb;
  // A low noise floor keeps the 0.02 tolerances on the step meaningful.
  m.NoiseDb = -100;
  return m;
}

const CableCase Cases[] = {
    {"DefaultCable", Cable(5, 20, 18000)},    {"NarrowAndLate", Cable(37.3, 150, 9000)},
    {"LowCornerOnly", Cable(1.7, 45, 0, -8)}, {"HighCornerOnly", Cable(12.05, 0, 12500)},
    {"Flat", Cable(0.4, 0, 0, -6)},
};

void PrintTo(const CableCase& c, std::ostream* os) { *os << c.Name; }

class LoopPhaseTruth : public ::testing::TestWithParam<CableCase> {
 protected:
  static const report::Curve& CurveOf(const report::Report& r, const char* name, Channel c) {
    const report::Curve* curve = r.FindCurve(name, c);
    EXPECT_NE(curve, nullptr) << name;
    // The one-point fallback lets callers carry on after the failure is recorded, without
    // dereferencing null.
    static const report::Curve none{"none", "", Channel::Left, "", {{0, 0}}};
    return curve ? *curve : none;
  }
};

TEST_P(LoopPhaseTruth, PhaseAndGroupDelayAreTheFiltersOnceTheLatencyIsRemoved) {
  const LoopModel& m = GetParam().Model;
  const report::Report r = ReportOf(m);
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  for (Channel c : Channels) {
    const report::Curve& phase = CurveOf(r, "phase", c);
    EXPECT_EQ(phase.Unit, "deg");
    for (double hz : {30.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0}) {
      EXPECT_NEAR(AngleBetween(Interpolated(phase, hz), PhaseDegrees(m, hz)), 0, 3)
          << report::ChannelName(c) << " at " << hz << " Hz, truth " << PhaseDegrees(m, hz);
    }
    // The phase curve is wrapped, so no point exceeds 180 degrees in size.
    for (const report::CurvePoint& p : phase.Points) EXPECT_LE(std::abs(p.Value), 180) << p.Hz;
    const report::Curve& delay = CurveOf(r, "group_delay", c);
    EXPECT_EQ(delay.Unit, "ms");
    EXPECT_NEAR(Interpolated(delay, 1000), GroupDelayMs(m, 1000), 0.02) << report::ChannelName(c);
  }
}

TEST_P(LoopPhaseTruth, TheStepIsTheCablesAnswerToAFullScaleStep) {
  const LoopModel& m = GetParam().Model;
  const report::Report r = ReportOf(m);
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  for (Channel c : Channels) {
    const report::Curve& step = CurveOf(r, "step", c);
    const report::Curve& impulse = CurveOf(r, "impulse", c);
    EXPECT_EQ(step.XUnit, "ms");
    ASSERT_EQ(step.Points.size(), impulse.Points.size());
    // The step runs from -ImpulseBeforeMs to ImpulseAfterMs, with 0 at the loop's arrival once the
    // latency is taken off.
    EXPECT_NEAR(step.Points.front().Hz, -report::ImpulseBeforeMs, 0.03);
    EXPECT_NEAR(step.Points.back().Hz, report::ImpulseAfterMs, 0.03);
    EXPECT_NEAR(ValueAt(step, -0.5), 0, 0.02) << "nothing comes back before the latency";
    for (double ms : {0.5, 2.0, 9.0}) {
      // Times in ms are rounded to the nearest frame, for StepTruth.
      const auto frames = std::llround(ms * ReportRate / 1000);
      EXPECT_NEAR(ValueAt(step, ms), StepTruth(m, frames), 0.02) << report::ChannelName(c) << " at " << ms << " ms";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Report, LoopPhaseTruth, ::testing::ValuesIn(Cases),
                         [](const auto& row) { return row.param.Name; });

// A loop that is only a delay of a fraction of a frame (what a real loop's
// clocking leaves after the whole frames), at a gain, maybe inverted: the
// fraction is found and removed, leaving no phase at all.
TEST(LoopPhase, FindsAFractionalDelayAndLeavesAFlatLoopsPhaseAtZero) {
  struct Case {
    double DelayFrames, Gain;
  };
  constexpr int Length = 16384;
  const std::vector<double> frequencies = {20, 1000, 10000, 19000};
  for (const Case c : {Case{0.37, 0.5}, Case{-0.25, 1}, Case{0.5, -0.7}}) {
    std::vector<std::complex<double>> transfer(Length / 2 + 1);
    for (size_t k = 0; k < transfer.size(); ++k) {
      // This is a pure delay over bins 0..Length/2: the gain times e^(-j 2 pi k d / Length), with
      // no filtering at all.
      transfer[k] = c.Gain * std::polar(1.0, -2 * Pi * static_cast<double>(k) / Length * c.DelayFrames);
    }
    const report::LoopPhaseResult r = report::LoopPhase(transfer, ReportRate, 12, 20000, frequencies);
    EXPECT_NEAR(r.DelayFrames, c.DelayFrames, 0.001) << c.DelayFrames;
    // A negative gain shows up as a constant 180 degree phase, not as a delay.
    const double phase = c.Gain < 0 ? 180 : 0;
    for (const report::CurvePoint& p : r.Phase) EXPECT_NEAR(AngleBetween(p.Value, phase), 0, 0.1) << p.Hz;
    for (const report::CurvePoint& p : r.GroupDelay) EXPECT_NEAR(p.Value, 0, 1e-4) << p.Hz;
    const auto peak = std::max_element(r.Impulse.begin(), r.Impulse.end(),
                                       [](auto& a, auto& b) { return std::abs(a.Value) < std::abs(b.Value); });
    // After the fractional delay is taken off, the largest impulse sample sits at 0 ms and keeps
    // the gain's sign, for example -0.7.
    EXPECT_NEAR(peak->Hz, 0, 1e-9);
    EXPECT_NEAR(peak->Value, c.Gain, 0.01 * std::abs(c.Gain));
  }
}

}  // namespace
}  // namespace brevanto::test
