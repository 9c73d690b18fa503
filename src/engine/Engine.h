#pragma once
// The engine: the signal state, the clock it runs on, the ports of the tick
// and the one lock that the tick and the UI thread's device, recorder and
// snapshot operations share.

#include <mutex>

#include "engine/Clock.h"
#include "engine/PriorityMutex.h"
#include "engine/SignalState.h"
#include "engine/Tick.h"

namespace brevanto {

class Engine {
 public:
  explicit Engine(Clock& clock) : clock_(clock) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The state. Fields the tick writes may only be touched while Lock() is held.
  SignalState& State() { return state_; }
  const SignalState& State() const { return state_; }
  Clock& GetClock() const { return clock_; }

  std::unique_lock<PriorityMutex> Lock() { return std::unique_lock<PriorityMutex>(mutex_); }

  // Ports are set while nothing ticks (before the ticker starts or under the lock).
  void SetPorts(const TickPorts& ports) { ports_ = ports; }
  const TickPorts& Ports() const { return ports_; }

  // One tick under the engine lock; says whether the next may come a slack
  // tick later (TickMayWait).
  bool Tick(TickSpan span = TickSpan::Period) {
    std::lock_guard<PriorityMutex> guard(mutex_);
    TickProc(state_, ports_, span);
    return TickMayWait(state_, ports_);
  }

 private:
  Clock& clock_;
  PriorityMutex mutex_;
  SignalState state_;
  TickPorts ports_;
};

}  // namespace brevanto
