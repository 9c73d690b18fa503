// The report's curves, refusals and warnings, and how the capture's start
// and end are handled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>

#include "ReportFixture.h"
#include "dsp/Biquad.h"
#include "report/Grades.h"

namespace brevanto::test {
namespace {

using report::Channel;
using report::Channels;
using report::ReportRate;
using report::WarningKind;

// Expected loop response in dB at `hz`: the magnitudes of the high-pass and low-pass Biquad
// sections at ReportRate are multiplied, then converted with 20 log10. The response test subtracts
// its value at 1 kHz, so only the shape is compared.
double CableDb(const LoopModel& m, double hz) {
  return 20 * std::log10(dsp::Biquad::HighPass(m.HighPassHz, ReportRate).Magnitude(hz, ReportRate) *
                         dsp::Biquad::LowPass(m.LowPassHz, ReportRate).Magnitude(hz, ReportRate));
}

// Keeps the warning kinds for one channel in the order the report lists them. The tests compare
// the whole vector with EXPECT_EQ, so both order and duplicates count.
std::vector<WarningKind> Kinds(const report::Report& r, Channel c) {
  std::vector<WarningKind> kinds;
  for (const report::Warning& w : r.Warnings) {
    if (w.Of == c) kinds.push_back(w.Kind);
  }
  return kinds;
}

// Two cables are tried, one wide (20 Hz / 18 kHz) and one narrow (150 Hz / 9 kHz), so that a
// response curve fixed to one cable's shape fails on the other.
TEST(AnalysisCurves, ResponseFollowsTheCableWithinATenthOfADecibelFrom40HzTo15kHz) {
  for (auto [hp, lp] : {std::pair{20.0, 18000.0}, std::pair{150.0, 9000.0}}) {
    LoopModel m = DefaultCable();
    m.HighPassHz = hp;
    m.LowPassHz = lp;
    const report::Report r = ReportOf(m);
    for (Channel c : Channels) {
      const report::Curve* response = r.FindCurve("response", c);
      ASSERT_NE(response, nullptr);
      int checked = 0;
      for (const report::CurvePoint& p : response->Points) {
        // Only points from 40 Hz to 15 kHz are compared; points outside that span are skipped, not
        // checked.
        if (p.Hz < 40 || p.Hz > 15000) continue;
        EXPECT_NEAR(p.Value, CableDb(m, p.Hz) - CableDb(m, 1000), 0.1) << hp << "/" << lp << " Hz cable at " << p.Hz;
        ++checked;
      }
      // Without this count, a curve with few or no points in the span would pass with nothing
      // compared.
      EXPECT_GT(checked, 200);
      // Each of the two rows is graded on its own figure.
      for (const char* row : {"response_plus", "response_minus"}) {
        const report::Figure* f = r.Find(row, c);
        ASSERT_NE(f, nullptr);
        // The grade comes from the absolute value, so a response_minus of -2 dB earns the same
        // grade as a response_plus of +2 dB.
        EXPECT_EQ(f->Rating, report::GradeOf("response", std::abs(f->Value))) << row << " " << f->Value;
      }
    }
  }
}

TEST(AnalysisCurves, SweepHarmonicsAt1kHzMatchThePolynomial) {
  LoopModel m = DefaultCable();
  m.H2Db = -50;
  m.H3Db = -60;
  const report::Report r = ReportOf(m);
  // At -3 dBFS the 2nd harmonic falls by 3 dB, the 3rd by 6 dB.
  for (Channel c : Channels) {
    for (auto [name, truth] : {std::pair{"h2", -53.0}, std::pair{"h3", -66.0}}) {
      const report::Curve* curve = r.FindCurve(name, c);
      ASSERT_NE(curve, nullptr);
      // Picks the point nearest 1 kHz on a log scale, |ln(hz/1000)|, matching a curve spaced by
      // ratio. For example, 990 Hz scores 0.01005 and beats 1011 Hz at 0.01094.
      auto at1k = std::min_element(curve->Points.begin(), curve->Points.end(), [](auto a, auto b) {
        return std::abs(std::log(a.Hz / 1000)) < std::abs(std::log(b.Hz / 1000));
      });
      EXPECT_NEAR(at1k->Value, truth, 1) << name;
    }
  }
}

TEST(AnalysisCurves, SpectraShowTheNoiseFloorAndTheTonesHarmonics) {
  LoopModel m = DefaultCable();
  m.NoiseDb = -80;
  m.H2Db = -40;
  const report::Report r = ReportOf(m);
  const report::Curve* tone = r.FindCurve("tone_spectrum", Channel::Left);
  const report::Curve* noise = r.FindCurve("noise_spectrum", Channel::Left);
  ASSERT_TRUE(tone && noise);
  // Unlike the log pick above, this takes the point whose frequency is nearest `hz` on a linear
  // scale.
  auto near = [](const report::Curve* c, double hz) {
    return std::min_element(c->Points.begin(), c->Points.end(),
                            [&](auto a, auto b) { return std::abs(a.Hz - hz) < std::abs(b.Hz - hz); })
        ->Value;
  };
  EXPECT_NEAR(near(tone, 1000), -6, 0.5);       // -3 dBFS through -3 dB
  EXPECT_NEAR(near(tone, 2000), -6 - 43, 1.0);  // 2nd harmonic: -40 dB at full scale, -43 at -3 dBFS
  // White noise at -80 dB RMS spreads over 22050 Hz; each 5.4 Hz bin (two
  // bins' noise bandwidth in the window) holds its share.
  const double perBin = -80 + 3.01 + 10 * std::log10(2 * 44100.0 / 8192 / 22050);
  EXPECT_NEAR(near(noise, 5000), perBin, 1.5);
}

TEST(AnalysisRefusal, NothingComingBackIsRefusedNamingTheChannel) {
  // A gain of -300 dB leaves only the model's own noise to come back, so the loop check sees noise
  // but no signal.
  LoopModel silent;
  silent.GainDb = -300;
  silent.NoiseDb = -90;  // an open input's hiss
  const report::Report none = ReportOf(silent);
  ASSERT_TRUE(none.Refusal);
  EXPECT_NE(none.Refusal->find("either channel"), std::string::npos) << *none.Refusal;
  EXPECT_TRUE(none.Figures.empty());

  // The capture is interleaved stereo, so odd indices are the right channel; zeroing them leaves
  // the left channel intact.
  std::vector<int16_t> capture = RunLoop(DefaultCable(), TheStimulus());
  for (size_t n = 1; n < capture.size(); n += 2) capture[n] = 0;  // right input unplugged
  const report::Report oneSided = report::Analyze(TheStimulus(), capture);
  ASSERT_TRUE(oneSided.Refusal);
  EXPECT_NE(oneSided.Refusal->find("the right channel"), std::string::npos) << *oneSided.Refusal;

  // 2 * LoopCheckFrames() samples are LoopCheckFrames() interleaved frames, which is just the part
  // the loop check reads.
  const report::LoopCheck early = report::CheckLoop(std::span(capture).first(2 * report::LoopCheckFrames()));
  EXPECT_TRUE(early.Refusal) << "the first second suffices";
}

TEST(AnalysisRefusal, ACaptureEndingBeforeTheLoopCheckIsRefused) {
  // The capture stops one frame short of what the loop check needs; both it and an empty span must
  // be refused, not analysed.
  const std::vector<int16_t> capture = RunLoop(DefaultCable(), TheStimulus(), report::LoopCheckFrames() - 1);
  EXPECT_TRUE(report::Analyze(TheStimulus(), capture).Refusal);
  EXPECT_TRUE(report::Analyze(TheStimulus(), std::span<const int16_t>{}).Refusal);
}

TEST(AnalysisRefusal, ALoopGoingSilentAfterTheCheckLeavesOnlyTheLevelsAndSaysSo) {
  std::vector<int16_t> capture = RunLoop(DefaultCable(), TheStimulus());
  // Samples past the loop check are zeroed, so the check passes but every later measurement sees
  // silence.
  std::fill(capture.begin() + 2 * report::LoopCheckFrames(), capture.end(), 0);
  const report::Report r = report::Analyze(TheStimulus(), capture);
  ASSERT_FALSE(r.Refusal);
  // Only the level and peak figures may survive, and each channel gets exactly one NothingBack
  // warning.
  for (const report::Figure& f : r.Figures) EXPECT_TRUE(f.Name == "level" || f.Name == "peak") << f.Key();
  for (Channel c : Channels) EXPECT_EQ(Kinds(r, c), std::vector{WarningKind::NothingBack});
}

// One parameter row: a label, a change applied to DefaultCable(), and the exact list of warning
// kinds expected on each channel.
struct WarningCase {
  const char* Name;
  void (*Change)(LoopModel&);
  std::vector<WarningKind> Expected;
};

// gtest calls this overload, so a failing row prints its label instead of raw bytes.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.Name; }

class AnalysisWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(AnalysisWarnings, OnBothChannels) {
  LoopModel m = DefaultCable();
  GetParam().Change(m);
  const report::Report r = ReportOf(m);
  ASSERT_FALSE(r.Refusal);
  for (Channel c : Channels) {
    EXPECT_EQ(Kinds(r, c), GetParam().Expected) << report::ChannelName(c);
  }
  // Each warning must name a channel; a warning whose Of is empty fails here.
  for (const report::Warning& w : r.Warnings) EXPECT_TRUE(w.Of) << "about the whole loop: " << w.Text;
}

const WarningCase WarningCases[] = {
    {"NoneOnTheDefaultCable", [](LoopModel&) {}, {}},
    // A clean loop raises no glitch: a 100 ppm clock offset, the filters and
    // the noise floor leave the tone's residual even.
    {"NoneWithAClockOffset", [](LoopModel& m) { m.RatePpm = 100; }, {}},
    {"NoneWithDistortion", [](LoopModel& m) { m.H2Db = -40, m.H3Db = -45; }, {}},
    {"ClippingNearFullScale", [](LoopModel& m) { m.GainDb = 2.8; }, {WarningKind::Clipping}},
    {"TooLowForTheNoiseFigures", [](LoopModel& m) { m.GainDb = -40; }, {WarningKind::TooLow}},
    {"Glitches", [](LoopModel& m) { m.GlitchS = 2.5; }, {WarningKind::Glitches}},
};

// The generated test names take the row's Name, for example
// Report/AnalysisWarnings.OnBothChannels/Glitches.
INSTANTIATE_TEST_SUITE_P(Report, AnalysisWarnings, ::testing::ValuesIn(WarningCases),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(AnalysisGlitches, EachLostFrameIsFoundWhereItHappened) {
  LoopModel m = DefaultCable();
  m.GlitchS = 1;
  const report::Report r = ReportOf(m);
  std::vector<double> left;
  for (const report::Glitch& g : r.Glitches) {
    if (g.Of == Channel::Left) left.push_back(g.Seconds);
  }
  // Lost at capture frame k * 44100; in stimulus time, less the latency.
  ASSERT_EQ(left.size(), 9u);
  // The 0.005 s is the 5 ms latency that the default cable reads in the capture test below. For
  // example, the first loss at frame 44100 reads 1 - 0.005 = 0.995 s.
  for (size_t k = 0; k < left.size(); ++k) EXPECT_NEAR(left[k], k + 1 - 0.005, 0.002) << k;
}

// THD and THD+N are read from the tone's last second: a glitch there makes
// them a measure of the glitch, one earlier in the tone does not, and no
// other figure is read from that stretch.
TEST(AnalysisGlitches, AGlitchWhereTHDIsReadLeavesOnlyTHDNotMeasured) {
  const std::string thd[] = {"thd_pct", "thd_db", "thdn_pct", "thdn_db"};
  // A glitch at 9.6 s falls in the stretch THD is read from, and one at 6.0 s falls earlier in the
  // tone; each run must count exactly one glitch.
  for (auto [glitchS, inThdStretch] : {std::pair{9.6, true}, std::pair{6.0, false}}) {
    LoopModel m = DefaultCable();
    m.GlitchS = glitchS;
    const report::Report r = ReportOf(m);
    ASSERT_FALSE(r.Refusal);
    for (Channel c : Channels) {
      ASSERT_TRUE(r.Find("glitches", c));
      EXPECT_EQ(r.Find("glitches", c)->Value, 1) << glitchS;
    }
    ASSERT_FALSE(r.Glitches.empty());
    char at[32];
    // The expected Invalid text uses the first glitch's time at two decimals; 32 chars is ample
    // for "glitch at NN.NN s".
    std::snprintf(at, sizeof at, "glitch at %.2f s", r.Glitches.front().Seconds);
    for (const report::Figure& f : r.Figures) {
      const bool thdFigure = std::find(std::begin(thd), std::end(thd), f.Name) != std::end(thd);
      if (inThdStretch && thdFigure) {
        // A figure from the glitched stretch must carry the reason, hold NaN, take Grade::None,
        // and show the reason in place of a value.
        EXPECT_EQ(f.Invalid, at) << f.Key();
        EXPECT_TRUE(std::isnan(f.Value)) << f.Key();
        EXPECT_EQ(f.Rating, report::Grade::None) << f.Key();
        EXPECT_EQ(f.ValueText(), std::string("not measured: ") + at);
      } else {
        // Every other figure, including the glitch count itself, must stay valid and finite.
        EXPECT_EQ(f.Invalid, "") << glitchS << " s: " << f.Key();
        EXPECT_TRUE(std::isfinite(f.Value)) << glitchS << " s: " << f.Key();
      }
    }
  }
}

TEST(AnalysisCapture, TheOffsetOfTheCaptureIsTakenOffTheLatency) {
  const std::vector<int16_t> loop = RunLoop(DefaultCable(), TheStimulus());
  // 3000 silent frames (2 * lead samples, for two channels) are put before the loop. Passing lead
  // to Analyze must take them off, leaving the latency at 5 ms and raising no warning.
  const int64_t lead = 3000;
  std::vector<int16_t> early(2 * lead, 0);
  early.insert(early.end(), loop.begin(), loop.end());
  const report::Report r = report::Analyze(TheStimulus(), early, lead);
  ASSERT_FALSE(r.Refusal);
  EXPECT_NEAR(r.Find("latency", Channel::Left)->Value, 5.0, 0.03);
  EXPECT_TRUE(r.Warnings.empty());
}

TEST(AnalysisCapture, ACaptureCutShortLosesOnlyTheLastFigures) {
  // The capture ends where the intermodulation segment starts. Figures from earlier segments, such
  // as dynamic_range, remain, imd_db is absent, and each channel gets only ShortCapture.
  const int64_t frames = report::FindSegment(report::SegmentKind::Intermodulation).Start;
  const std::vector<int16_t> loop = RunLoop(DefaultCable(), TheStimulus(), frames);
  const report::Report r = report::Analyze(TheStimulus(), loop);
  ASSERT_FALSE(r.Refusal);
  EXPECT_TRUE(r.Find("dynamic_range", Channel::Right));
  EXPECT_FALSE(r.Find("imd_db", Channel::Right));
  EXPECT_EQ(Kinds(r, Channel::Right), std::vector{WarningKind::ShortCapture});
}

TEST(ThreadedAnalysis, TwoAnalysesAtOnceAgree) {
  const std::vector<int16_t> loop = RunLoop(DefaultCable(), TheStimulus());
  report::Report a, b;
  std::thread other([&] { a = report::Analyze(TheStimulus(), loop); });
  b = report::Analyze(TheStimulus(), loop);
  other.join();
  ASSERT_EQ(a.Figures.size(), b.Figures.size());
  // The figures must agree in order and bit for bit; any state shared between concurrent Analyze
  // calls would show up as a difference here.
  for (size_t i = 0; i < a.Figures.size(); ++i) EXPECT_EQ(a.Figures[i].Value, b.Figures[i].Value) << a.Figures[i].Key();
}

}  // namespace
}  // namespace brevanto::test
