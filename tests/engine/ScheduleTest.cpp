/*
 * Drives Schedule on a SimClock and checks that each Every callback fires at every multiple of its
 * period in milliseconds. Timers run in time order, and those due together run in the order they
 * were registered. Advancing in steps that divide no period must still produce every firing, and
 * the clock must end on the exact advanced time.
 */
#include "engine/Schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brevanto {
namespace {

TEST(Schedule, RunsTimersInTimeOrderOnTheSimulatedClock) {
  SimClock clock;
  Schedule schedule(clock);
  std::vector<std::string> runs;
  auto note = [&](const char* name) {
    // Each run records its name and the clock in ms, which shows the clock already stands at the
    // due time when the callback runs.
    return [&runs, &clock, name] { runs.push_back(name + std::to_string(clock.NowMicros() / 1000)); };
  };
  schedule.Every(20, note("tick@"));
  schedule.Every(100, note("refresh@"));
  schedule.Every(50, note("other@"));
  schedule.Advance(99);
  schedule.Advance(1);
  EXPECT_EQ(runs, (std::vector<std::string>{"tick@20", "tick@40", "other@50", "tick@60", "tick@80", "tick@100",
                                            "refresh@100", "other@100"}));
  EXPECT_EQ(clock.NowMicros(), 100000);
}

TEST(Schedule, CoversMinutesInAnyStepSize) {
  SimClock clock;
  Schedule schedule(clock);
  int ticks = 0, refreshes = 0, statuses = 0;
  schedule.Every(20, [&] { ++ticks; });
  schedule.Every(100, [&] { ++refreshes; });
  schedule.Every(500, [&] { ++statuses; });
  for (int step = 0; step < 600; ++step) schedule.Advance(7);
  // The remainder brings the total to exactly 180 s: 9000 periods of 20 ms, 1800 of 100 ms and 360
  // of 500 ms.
  schedule.Advance(180000 - 600 * 7);
  EXPECT_EQ(ticks, 9000);
  EXPECT_EQ(refreshes, 1800);
  EXPECT_EQ(statuses, 360);
  EXPECT_EQ(clock.NowMicros(), 180000000);
}

}  // namespace
}  // namespace brevanto
