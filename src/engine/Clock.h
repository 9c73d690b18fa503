#pragma once
// Engine time. The program runs on the steady clock; tests and the fast
// command line run on a simulated clock that only moves when told to, so
// minutes of engine and device time pass in well under a second.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace brevanto {

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since an arbitrary start; never goes back.
  virtual int64_t NowMicros() const = 0;
  // The millisecond clock of the recorder, wrapping at 2^32.
  uint32_t NowMillis() const { return static_cast<uint32_t>(NowMicros() / 1000); }
};

class SteadyClock final : public Clock {
 public:
  int64_t NowMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SimClock final : public Clock {
 public:
  explicit SimClock(int64_t startMicros = 0) : now_(startMicros) {}
  int64_t NowMicros() const override { return now_.load(std::memory_order_acquire); }
  void Advance(int64_t micros) { now_.fetch_add(micros, std::memory_order_acq_rel); }
  void AdvanceMillis(int64_t ms) { Advance(ms * 1000); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace brevanto
