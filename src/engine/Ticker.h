#pragma once
// Calls Engine::Tick every 20 ms on a thread of its own. Deadlines are
// counted from the start on the steady clock, so the period does not drift;
// a late tick is followed at once by the next due one, never overlapped.
//
// While every open device has slack for a slower tick (Engine::Tick says
// so), the ticker ticks every SlackPeriod instead: such devices move their
// audio on threads of their own and keep the blocks of 100 ms apart, so
// four ticks of five found nothing to take, yet each cost a wake-up. The
// first tick that finds a device without slack goes back to the period.
//
// The thread asks for real-time scheduling where the system allows it, so
// that a busy machine does not make ticks late; where it does not, the
// process says so once on standard error and ticks at normal priority.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace brevanto {

class Engine;

class Ticker {
 public:
  static constexpr std::chrono::milliseconds SlackPeriod{100};

  explicit Ticker(Engine& engine, std::chrono::microseconds period = std::chrono::milliseconds(20))
      : engine_(engine), period_(period) {}
  ~Ticker() { Stop(); }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  void Start();
  // Returns after the last tick has finished; no tick runs afterwards.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // Longest tick seen so far, in microseconds.
  long long LongestTickMicros() const { return longest_.load(); }
  // How late the latest-starting tick began after its deadline, in
  // microseconds.
  long long LatestStartMicros() const { return latestStart_.load(); }
  // The largest time between the starts of two consecutive ticks, in
  // microseconds (a period when every tick starts on time; SlackPeriod
  // while the devices have slack).
  long long LargestGapMicros() const { return largestGap_.load(); }
  // Ticks so far, and those of them on SlackPeriod.
  long long TickCount() const { return ticks_.load(); }
  long long SlackTickCount() const { return slackTicks_.load(); }

 private:
  void Run();

  Engine& engine_;
  std::chrono::microseconds period_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<long long> longest_{0}, latestStart_{0}, largestGap_{0}, ticks_{0}, slackTicks_{0};
};

// Gives the calling thread real-time (round-robin) scheduling. Returns an
// empty string, or why the system refused.
std::string RaiseToRealTime();

}  // namespace brevanto
