#include "app/Workbench.h"

#include <algorithm>
#include <stdexcept>

namespace brevanto {

namespace {
constexpr int64_t TickMicros = 20'000;
constexpr int64_t RefreshMicros = 100'000;
constexpr int64_t StatusMicros = 500'000;

Clock& ChooseClock(BenchTime time, std::unique_ptr<SimClock>& sim, std::unique_ptr<SteadyClock>& steady) {
  if (time == BenchTime::Simulated) {
    sim = std::make_unique<SimClock>();
    return *sim;
  }
  steady = std::make_unique<SteadyClock>();
  return *steady;
}
}  // namespace

Workbench::Workbench(BenchTime time, Prompter& prompter, const PartsFactory& makeParts)
    : clock_(&ChooseClock(time, sim_, steady_)),
      prompter_(prompter),
      engine_(*clock_),
      recorder_(*clock_, prompter_) {
  parts_ = makeParts(engine_, prompter_);
  if (!parts_.Devices) throw std::logic_error("workbench parts have no devices");
  engine_.SetPorts({parts_.Playback, parts_.Capture, &recorder_});
}

Workbench::~Workbench() { StopTick(); }

void Workbench::StartTick() {
  if (ticking_) return;
  ticking_ = true;
  if (Simulated()) {
    const int64_t now = clock_->NowMicros();
    due_ = {now + TickMicros, now + RefreshMicros, now + StatusMicros};
    return;
  }
  ticker_ = std::make_unique<Ticker>(engine_);
  ticker_->Start();
}

void Workbench::StopTick() {
  if (!ticking_) return;
  ticking_ = false;
  if (ticker_) ticker_->Stop();
  ticker_.reset();
}

void Workbench::SetTimerCallbacks(std::function<void()> every100ms, std::function<void()> every500ms) {
  every100ms_ = std::move(every100ms);
  every500ms_ = std::move(every500ms);
}

void Workbench::AdvanceMillis(int64_t ms) {
  if (!Simulated()) throw std::logic_error("AdvanceMillis needs a simulated workbench");
  const int64_t target = sim_->NowMicros() + ms * 1000;
  // Ticks run before timers due at the same moment, as the tick thread
  // would usually win that race; the 100 ms refresh runs before the status timer.
  while (ticking_) {
    const int64_t next = std::min({due_.Tick, due_.Refresh, due_.Status});
    if (next > target) break;
    sim_->Advance(next - sim_->NowMicros());
    if (due_.Tick == next) {
      engine_.Tick();
      due_.Tick += TickMicros;
    } else if (due_.Refresh == next) {
      due_.Refresh += RefreshMicros;
      if (every100ms_) every100ms_();
    } else {
      due_.Status += StatusMicros;
      if (every500ms_) every500ms_();
    }
  }
  sim_->Advance(target - sim_->NowMicros());
}

}  // namespace brevanto
