#include "engine/Ticker.h"

#include <pthread.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Engine.h"

namespace brevanto {

namespace {

// Low among real-time priorities: above every normal thread, below the
// sound servers' own real-time threads.
constexpr int TickPriority = 10;

void Raise(std::atomic<long long>& record, long long value) {
  if (value > record.load()) record.store(value);
}

// Told once per process: every ticker meets the same system.
void AskForRealTime() {
  const std::string refused = RaiseToRealTime();
  static std::once_flag told;
  if (!refused.empty()) {
    std::call_once(told, [&] {
      std::fprintf(stderr, "brevanto: the 20 ms tick runs at normal priority (%s)\n", refused.c_str());
    });
  }
}

}  // namespace

std::string RaiseToRealTime() {
  sched_param param{};
  param.sched_priority = TickPriority;
  const int error = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  if (error == 0) return {};
  return std::string("real-time scheduling refused: ") + std::strerror(error);
}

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
  pthread_setname_np(pthread_self(), "brevanto-tick");
  AskForRealTime();
  using clock = std::chrono::steady_clock;
  auto micros = [](clock::duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); };
  // Deadlines are counted from `start` on the period and from the
  // previous deadline on SlackPeriod; going back to the period starts the
  // count again.
  clock::time_point start = clock::now();
  clock::time_point deadline = start;
  clock::time_point previous = start;
  bool slack = false;
  for (long long n = 1;; ++n) {
    if (slack) {
      deadline += SlackPeriod;
    } else {
      deadline = start + n * period_;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wake_.wait_until(lock, deadline, [this] { return stop_; })) return;
    }
    const auto begin = clock::now();
    Raise(latestStart_, micros(begin - deadline));
    if (ticks_.load() > 0) Raise(largestGap_, micros(begin - previous));
    previous = begin;
    const bool wasSlack = slack;
    slack = engine_.Tick(wasSlack ? TickSpan::WholeBlock : TickSpan::Period);
    ++ticks_;
    if (wasSlack) ++slackTicks_;
    Raise(longest_, micros(clock::now() - begin));
    if (wasSlack && !slack) {
      start = clock::now();
      n = 0;
      continue;
    }
    // After a long stall, skip the deadlines already missed instead of
    // firing a burst of ticks.
    if (slack) {
      if (clock::now() - deadline > SlackPeriod) deadline = clock::now();
      continue;
    }
    const long long due = (clock::now() - start) / period_;
    if (due > n) n = due;
  }
}

}  // namespace brevanto
