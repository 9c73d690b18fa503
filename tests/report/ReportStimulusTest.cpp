#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "report/ReportStimulus.h"

namespace brevanto::test {
namespace {

using report::ReportRate;
using report::SegmentKind;

TEST(ReportSchedule, FitsTwentySecondsWithTheLongestLatencyAndTimeToOpenTheDevices) {
  const auto& schedule = report::ReportSchedule();
  for (size_t i = 1; i < schedule.size(); ++i) EXPECT_GE(schedule[i].Start, schedule[i - 1].End()) << schedule[i].Name;
  EXPECT_EQ(report::StimulusFrames() % report::BlockFrames, 0);
  EXPECT_GE(report::StimulusFrames(), schedule.back().End());
  EXPECT_LE(report::CaptureFrames(), 20 * ReportRate);
  // The glitch search looks at 10 s of tone.
  EXPECT_EQ(report::FindSegment(SegmentKind::Tone).End() - report::FindSegment(SegmentKind::LoopCheck).Start,
            10 * ReportRate);
}

TEST(ReportStimulus, StaysBelowFullScaleAndDrivesEachSweepOnOneChannel) {
  const report::Stimulus s = report::MakeStimulus();
  ASSERT_EQ(s.Frames(), report::StimulusFrames());
  int peak = 0;
  for (int16_t v : s.Samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LE(peak, std::lround(32767 * std::pow(10.0, -3.0 / 20)));

  for (auto [kind, silent] : {std::pair{SegmentKind::SweepLeft, 1}, std::pair{SegmentKind::SweepRight, 0}}) {
    const report::Segment& sweep = report::FindSegment(kind);
    int driven = 0, undriven = 0;
    for (int64_t n = sweep.Start; n < sweep.End(); ++n) {
      driven = std::max(driven, std::abs(static_cast<int>(s.Samples[static_cast<size_t>(2 * n + 1 - silent)])));
      undriven = std::max(undriven, std::abs(static_cast<int>(s.Samples[static_cast<size_t>(2 * n + silent)])));
    }
    EXPECT_GT(driven, 20000) << sweep.Name;
    EXPECT_EQ(undriven, 0) << sweep.Name;
  }
}

}  // namespace
}  // namespace brevanto::test
