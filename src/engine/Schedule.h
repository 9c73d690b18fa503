#pragma once
// Periodic callbacks on simulated time: the app's 20 ms tick, 100 ms
// refresh and 500 ms status timers run here in tests and the fast command
// line, so minutes of engine time pass in well under a second.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Clock.h"

namespace brevanto {

class Schedule {
 public:
  using Callback = std::function<void()>;

  explicit Schedule(SimClock& clock) : clock_(clock) {}

  // Runs `callback` every periodMs (> 0), first one period from now.
  // Register before calling Advance; at equal times callbacks run in the
  // order registered, so register the tick first.
  void Every(int64_t periodMs, Callback callback) {
    const int64_t period = periodMs * 1000;
    timers_.push_back({period, clock_.NowMicros() + period, std::move(callback)});
  }

  // Moves the clock on by ms, stopping at each due time to run what is due.
  void Advance(int64_t ms) {
    const int64_t end = clock_.NowMicros() + ms * 1000;
    for (Timer* next = NextDue(end); next; next = NextDue(end)) {
      clock_.Advance(next->Due - clock_.NowMicros());
      next->Due += next->Period;
      next->Run();
    }
    clock_.Advance(end - clock_.NowMicros());
  }

 private:
  struct Timer {
    int64_t Period;
    int64_t Due;
    Callback Run;
  };

  // The earliest timer due by `end`, the first registered among equals.
  Timer* NextDue(int64_t end) {
    Timer* next = nullptr;
    for (Timer& t : timers_) {
      if (t.Due <= end && (!next || t.Due < next->Due)) next = &t;
    }
    return next;
  }

  SimClock& clock_;
  std::vector<Timer> timers_;
};

}  // namespace brevanto
