// The timers' loops over the measurement windows.

#include "app/MeasureWindowEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace brevanto {
namespace {

// Writes each call into the log, named by the window.
class LoggingWindow final : public MeasureTimerHooks {
 public:
  // Each window writes its calls into one log shared with its set, so the test sees the order of
  // calls across all windows.
  LoggingWindow(std::string name, std::vector<std::string>& log, bool due, bool meters)
      : due_(due), meters_(meters), name_(std::move(name)), log_(log) {}

  // The query is logged too, which lets the tests check that every window is asked before any is
  // refreshed.
  bool RefreshDue() override {
    log_.push_back(name_ + " due?");
    return due_;
  }
  void Refresh() override { log_.push_back(name_ + " refresh"); }
  bool HoldsRecordingMeters() override { return meters_; }
  void StatusTick() override { log_.push_back(name_ + " status"); }
  void IdleTick() override { log_.push_back(name_ + " idle"); }

  // These are public so a test can change them after Add, as the second test does with meters_.
  bool due_, meters_;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Add returns a reference that stays valid as the vector grows, since each window lives behind its
// own unique_ptr.
class LoggingSet final : public MeasureWindowSet {
 public:
  LoggingWindow& Add(const std::string& name, bool due, bool meters) {
    windows_.push_back(std::make_unique<LoggingWindow>(name, Log, due, meters));
    return *windows_.back();
  }
  size_t Count() override { return windows_.size(); }
  // at() throws on an index out of range, so a loop past Count() would fail the test.
  MeasureTimerHooks& Line(size_t line) override { return *windows_.at(line); }
  void Show(size_t) override {}

  std::vector<std::string> Log;

 private:
  std::vector<std::unique_ptr<LoggingWindow>> windows_;
};

TEST(MeasureWindowTimers, RefreshAsksEveryWindowFirstThenRefreshesTheDueInTableOrder) {
  LoggingSet set;
  set.Add("averaging", true, false);
  set.Add("sweep", false, false);
  set.Add("report", true, false);
  // The result is false when no window holds the recording meters, even though two windows were
  // refreshed.
  EXPECT_FALSE(RefreshMeasureWindows(set));
  EXPECT_EQ(set.Log, (std::vector<std::string>{"averaging due?", "sweep due?", "report due?", "averaging refresh",
                                               "report refresh"}));
}

TEST(MeasureWindowTimers, AWindowHoldingTheMetersGetsTheStatusTickAndTheOthersTheIdleTick) {
  LoggingSet set;
  LoggingWindow& sweep = set.Add("sweep", false, false);
  set.Add("report", true, false);
  // Holding no meters, both windows get only the idle tick, and being due plays no part in a tick.
  EXPECT_FALSE(TickMeasureWindows(set));
  EXPECT_EQ(set.Log, (std::vector<std::string>{"sweep idle", "report idle"}));

  set.Log.clear();
  sweep.meters_ = true;
  // Once sweep holds the meters, both loops return true. Sweep alone gets the status tick, and
  // sweep is still asked whether it is due, even though it is not refreshed.
  EXPECT_TRUE(TickMeasureWindows(set));
  EXPECT_TRUE(RefreshMeasureWindows(set));
  EXPECT_EQ(set.Log,
            (std::vector<std::string>{"sweep status", "report idle", "sweep due?", "report due?", "report refresh"}));
}

}  // namespace
}  // namespace brevanto
