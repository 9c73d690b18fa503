// The report at rates and bit depths other than 16-bit 44.1 kHz: the
// stimulus's schedule and quantisation, and the analysis of a loop worked
// out here at 96 kHz, whose noise, distortion and low-pass are known
// exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "report/BandPower.h"
#include "report/ReportAnalysis.h"
#include "report/ReportFigures.h"
#include "report/ReportStimulus.h"

namespace brevanto::test {
namespace {

using report::Format;
using report::SegmentKind;

TEST(ReportFormats, TheScheduleKeepsItsTimesAtEveryRateAndFormat) {
  for (const Format f : {Format{48000, 24}, Format{96000, 16}, Format{192000, 32}, Format{88200, 32, true}}) {
    SCOPED_TRACE(f.Text());
    const report::Stimulus s = report::MakeStimulus(f);
    EXPECT_EQ(s.Of, f);
    EXPECT_EQ(s.Frames(), report::StimulusFrames(f.Rate));
    EXPECT_EQ(report::StimulusFrames(f.Rate) % (f.Rate / 10), 0) << "whole 100 ms blocks";
    const report::Segment& tone = report::FindSegment(SegmentKind::Tone, f.Rate);
    EXPECT_EQ(tone.End() - report::FindSegment(SegmentKind::LoopCheck, f.Rate).Start, 10 * f.Rate);
    // Only the sweeps grow, by the octaves they add above 20 kHz.
    const double added = 2 * report::SweepTimeConstant() * std::log(report::SweepTopHz(f.Rate) / report::SweepEndHz);
    EXPECT_NEAR(static_cast<double>(report::StimulusFrames(f.Rate)) / f.Rate,
                static_cast<double>(report::StimulusFrames()) / report::ReportRate + added, 0.1);
    // The samples sit in the container the format names, the rest empty.
    EXPECT_EQ(s.Samples.size(), f.Bits == 16 && !f.Float ? 2 * static_cast<size_t>(s.Frames()) : 0);
    EXPECT_EQ(s.Wide.size(), f.Bits > 16 && !f.Float ? 2 * static_cast<size_t>(s.Frames()) : 0);
    EXPECT_EQ(s.Floats.size(), f.Float ? 2 * static_cast<size_t>(s.Frames()) : 0);
  }
  EXPECT_EQ(Format{}.Text(), "44100 Hz, 16-bit");
  EXPECT_EQ((Format{192000, 32, true}.Text()), "192000 Hz, 32-bit float");
  for (const Format bad : {Format{4000, 24}, Format{768000, 24}, Format{96000, 20}}) {
    EXPECT_THROW(report::MakeStimulus(bad), std::invalid_argument) << bad.Text();
  }
}

TEST(ReportFormats, IntegerFormatsAreDitheredAndFloatIsNot) {
  const report::Segment& silence = report::FindSegment(SegmentKind::Silence, 96000);
  const report::Stimulus wide = report::MakeStimulus({96000, 24});
  const report::Stimulus floats = report::MakeStimulus({96000, 32, true});
  // In silence, triangular dither of one LSB either way leaves -1, 0 or +1
  // LSB, about 0.5 LSB RMS; a float stimulus stays silent.
  double sumSquares = 0;
  int64_t beyond = 0, lowBits = 0;
  for (int64_t n = silence.Start; n < silence.End(); ++n) {
    const int32_t v = wide.Wide[static_cast<size_t>(2 * n)];
    const int32_t lsb = v / 256;
    beyond += std::abs(lsb) > 1;
    lowBits += (v & 0xff) != 0;
    sumSquares += static_cast<double>(lsb) * lsb;
    EXPECT_EQ(floats.Floats[static_cast<size_t>(2 * n)], 0.0f);
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(lowBits, 0) << "24 bits, left-justified in 32";
  EXPECT_NEAR(std::sqrt(sumSquares / static_cast<double>(silence.Frames)), 0.5, 0.05);
  // The same every time, so that two reports of one loop agree.
  EXPECT_EQ(report::MakeStimulus({96000, 24}).Wide, wide.Wide);
}

// A loop at 96 kHz: a 2nd harmonic from a square term, an 8th-order
// Butterworth low-pass, a gain, white noise, and the input's rounding to its
// bits with triangular dither.
constexpr int Rate = 96000;
constexpr double CornerHz = 25000;
constexpr double GainDb = -1;
constexpr double H2Db = -100;  // against the -3 dBFS tone
constexpr int64_t LatencyFrames = 480;
constexpr double ToneAmplitude = 0.70794578438413791;

struct Biquad {
  double B0, B1, B2, A1, A2;
  double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  double Step(double x) {
    const double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }
  double Gain(double hz) const {
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / Rate);
    return std::abs((B0 + B1 * z + B2 * z * z) / (1.0 + A1 * z + A2 * z * z));
  }
};

std::vector<Biquad> LowPass() {
  std::vector<Biquad> sections;
  for (int k = 1; k <= 4; ++k) {
    const double q = 1 / (2 * std::cos((2 * k - 1) * std::numbers::pi / 16));
    const double w = 2 * std::numbers::pi * CornerHz / Rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    sections.push_back({(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0});
  }
  return sections;
}

double LowPassDb(double hz) {
  double gain = 1;
  for (const Biquad& b : LowPass()) gain *= b.Gain(hz);
  return 20 * std::log10(gain);
}

struct Path {
  const char* Name;
  int Bits;
  double NoiseDb;  // the noise's RMS against full scale, over the whole band
};

// The report of the loop's capture, made once per path.
const report::Report& ReportThrough(const Path& p) {
  static std::map<const char*, report::Report> made;
  if (auto at = made.find(p.Name); at != made.end()) return at->second;
  const report::Stimulus s = report::MakeStimulus({Rate, p.Bits});
  const auto frames = static_cast<size_t>(report::CaptureFrames(Rate));
  const double c2 = 2 * std::pow(10.0, H2Db / 20) / ToneAmplitude;
  const double gain = std::pow(10.0, GainDb / 20), sigma = std::pow(10.0, p.NoiseDb / 20);
  const double top = std::ldexp(1.0, p.Bits - 1) - 1;
  std::mt19937_64 random(7);
  std::normal_distribution<double> noise(0, sigma);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  std::vector<int32_t> wide;
  std::vector<int16_t> narrow;
  for (int c = 0; c < 2; ++c) {
    std::vector<Biquad> filter = LowPass();
    for (size_t n = 0; n < frames; ++n) {
      const auto played = static_cast<int64_t>(n) - LatencyFrames;
      double x = played >= 0 && played < s.Frames() ? s.At(static_cast<size_t>(2 * played + c)) : 0;
      x += c2 * x * x;
      for (Biquad& b : filter) x = b.Step(x);
      x = gain * x + noise(random);
      const auto level = static_cast<int32_t>(std::lround(x * top + uniform(random) + uniform(random)));
      if (p.Bits == 16) {
        narrow.resize(2 * frames);
        narrow[2 * n + static_cast<size_t>(c)] = static_cast<int16_t>(level);
      } else {
        wide.resize(2 * frames);
        wide[2 * n + static_cast<size_t>(c)] = static_cast<int32_t>(static_cast<uint32_t>(level) << (32 - p.Bits));
      }
    }
  }
  report::Report r = p.Bits == 16 ? report::Analyze(s, narrow) : report::Analyze(s, wide);
  return made.emplace(p.Name, std::move(r)).first->second;
}

// The noise in the 20 Hz-20 kHz band in dBFS, weighted or not.
double NoiseTruthDbfs(const Path& p, bool weighted) {
  const double perHz = std::pow(10.0, p.NoiseDb / 10) / (Rate / 2.0);
  double sum = 0;
  for (double hz = report::BandLowHz; hz <= report::BandHighHz; hz += 1) {
    const double a = weighted ? report::AWeighting(hz) : 1;
    sum += a * a * perHz;
  }
  return 10 * std::log10(sum / 0.5);
}

double Figure(const report::Report& r, const char* name) {
  const report::Figure* f = r.Find(name, report::Channel::Left);
  return f ? f->Value : std::nan("");
}

const Path Quiet{"Quiet", 24, -124};
const Path Middle{"Middle", 24, -112};
const Path QuietAt16{"QuietAt16", 16, -124};

TEST(ReportAt96k, NoiseFollowsTheLoopsOneForOneDownToA24BitFloor) {
  for (const Path& p : {Middle, Quiet}) {
    SCOPED_TRACE(p.Name);
    const report::Report& r = ReportThrough(p);
    ASSERT_FALSE(r.Refusal) << *r.Refusal;
    EXPECT_EQ(r.Measured, (Format{Rate, 24}));
    EXPECT_NEAR(Figure(r, "noise"), NoiseTruthDbfs(p, true), 0.7);
    EXPECT_NEAR(Figure(r, "noise_unweighted"), NoiseTruthDbfs(p, false), 0.7);
  }
  EXPECT_NEAR(Figure(ReportThrough(Middle), "noise") - Figure(ReportThrough(Quiet), "noise"), 12, 0.7);
  EXPECT_GE(Figure(ReportThrough(Quiet), "dynamic_range"), 115);
}

TEST(ReportAt96k, TheSameQuietLoopAt16BitsShowsTheFormatsFloor) {
  const report::Report& r = ReportThrough(QuietAt16);
  ASSERT_FALSE(r.Refusal) << *r.Refusal;
  EXPECT_LE(Figure(r, "dynamic_range"), 100);
  EXPECT_GT(Figure(r, "noise"), NoiseTruthDbfs(QuietAt16, true) + 20);
}

TEST(ReportAt96k, ReadsASecondHarmonicNearMinus100dB) {
  const double truth = H2Db + LowPassDb(2000) - LowPassDb(1000);
  EXPECT_NEAR(Figure(ReportThrough(Quiet), "thd_db"), truth, 2.5);
}

TEST(ReportAt96k, TheResponseReachesPastTheAudioBandAndFindsTheLowPassCorner) {
  const report::Curve* response = ReportThrough(Quiet).FindCurve("response", report::Channel::Left);
  ASSERT_TRUE(response);
  EXPECT_GE(response->Points.back().Hz, 38000);
  EXPECT_LE(response->Points.back().Hz, 0.45 * Rate * 1.001);
  // The curve's value at the corner, between its two nearest points.
  const auto above = std::find_if(response->Points.begin(), response->Points.end(),
                                  [](const report::CurvePoint& p) { return p.Hz >= CornerHz; });
  ASSERT_NE(above, response->Points.begin());
  const auto below = above - 1;
  const double t = std::log(CornerHz / below->Hz) / std::log(above->Hz / below->Hz);
  const double read = below->Value + t * (above->Value - below->Value);
  EXPECT_NEAR(read, LowPassDb(CornerHz) - LowPassDb(1000), 0.5);
  EXPECT_NEAR(LowPassDb(CornerHz), -3, 0.02) << "the loop's own corner";
}

// A loop that gives back exactly what it was played, late: its silence is
// the stimulus's own (none or dither), and neither that nor the missing
// crosstalk and distortion is a level the report can state.
TEST(ReportFloors, ABitExactLoopGivesBoundsNotFloorConstants) {
  // At 24 bits the silence holds the stimulus's dither, half an LSB RMS,
  // which is a level: -145.3 dBFS in the band at 96 kHz.
  struct Case {
    Format Of;
    std::optional<double> NoiseBound;
  };
  for (const Case& c : {Case{Format{}, -110}, Case{Format{96000, 24}, {}}, Case{Format{48000, 32, true}, -150}}) {
    SCOPED_TRACE(c.Of.Text());
    const report::Stimulus s = report::MakeStimulus(c.Of);
    const size_t late = 2 * 100;
    report::Report r;
    if (!s.Samples.empty()) {
      std::vector<int16_t> capture(late + s.Samples.size() + late);
      std::copy(s.Samples.begin(), s.Samples.end(), capture.begin() + late);
      r = report::Analyze(s, capture);
    } else if (!s.Wide.empty()) {
      std::vector<int32_t> capture(late + s.Wide.size() + late);
      std::copy(s.Wide.begin(), s.Wide.end(), capture.begin() + late);
      r = report::Analyze(s, capture);
    } else {
      std::vector<float> capture(late + s.Floats.size() + late);
      std::copy(s.Floats.begin(), s.Floats.end(), capture.begin() + late);
      r = report::Analyze(s, capture);
    }
    ASSERT_FALSE(r.Refusal) << *r.Refusal;
    EXPECT_EQ(r.Measured, c.Of);
    for (const report::Figure& f : r.Figures) {
      if (f.Name == "dynamic_range") continue;
      EXPECT_GE(f.Value, -150) << f.Key() << " is a floor constant, not a figure";
    }
    for (const char* name : {"noise", "noise_unweighted"}) {
      const report::Figure* noise = r.Find(name, report::Channel::Left);
      ASSERT_TRUE(noise);
      EXPECT_EQ(noise->Below, c.NoiseBound) << name;
      if (c.NoiseBound) {
        EXPECT_EQ(noise->ValueText(), "< " + report::FigureNumber(*c.NoiseBound)) << name;
      }
    }
    if (!c.NoiseBound) {
      EXPECT_NEAR(r.Find("noise_unweighted", report::Channel::Left)->Value, -145.3, 0.5);
    }
    // The dynamic range is a number while the format's floor leaves it one
    // (16 bits: the dither's own 100 dB; 24 bits), and a bound past that
    // floor where the silence is below it (float: 150 dB, never 190).
    const report::Figure* range = r.Find("dynamic_range", report::Channel::Left);
    ASSERT_TRUE(range);
    if (c.Of.Float) {
      EXPECT_EQ(range->Above, 150);
      EXPECT_EQ(range->ValueText(), "> 150");
      EXPECT_EQ(range->Rating, report::Grade::Excellent);
    } else {
      EXPECT_FALSE(range->Above);
      EXPECT_LT(range->Value, c.Of.Bits == 16 ? 110 : 150);
    }
    const report::Figure* crosstalk = r.Find("crosstalk_1khz", report::Channel::Right);
    ASSERT_TRUE(crosstalk);
    EXPECT_EQ(crosstalk->Below, report::AnalysisFloorDb);
    EXPECT_EQ(crosstalk->Rating, report::Grade::Excellent);
  }
}

}  // namespace
}  // namespace brevanto::test
