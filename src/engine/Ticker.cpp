#include "engine/Ticker.h"

#include "engine/Engine.h"

namespace brevanto {

void Ticker::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

void Ticker::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Ticker::Run() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  for (long long n = 1;; ++n) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_until(lock, start + n * period_, [this] { return stop_; })) return;
    }
    const auto begin = clock::now();
    engine_.Tick();
    const long long took = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - begin).count();
    if (took > longest_.load()) longest_.store(took);
    // After a long stall, skip the deadlines already missed instead of
    // firing a burst of ticks.
    const long long due = (clock::now() - start) / period_;
    if (due > n) n = due;
  }
}

}  // namespace brevanto
