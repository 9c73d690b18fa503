#pragma once
// One running bench: the engine with its clock, the device layer, the
// playback and recording devices and the recorder, joined into the tick's
// ports. The program runs it on the steady clock with the real 20 ms ticker;
// tests and the fast command line run it on a simulated clock, where
// AdvanceMillis runs every due tick and every due 100 ms / 500 ms timer
// callback in time order on the calling thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/DeviceControl.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "engine/Ticker.h"
#include "files/Recorder.h"

namespace brevanto {

// The device side of a bench: the controls and the tick's playback and
// capture ports. MakeStandardParts builds it on the device layer the
// environment selects; tests may build their own.
struct WorkbenchParts {
  std::unique_ptr<DeviceControl> Devices;
  PlaybackPort* Playback = nullptr;
  CapturePort* Capture = nullptr;
  // Keeps alive whatever the ports and controls point into.
  std::shared_ptr<void> Keep;
};

WorkbenchParts MakeStandardParts(Engine& engine, Prompter& prompter);

enum class BenchTime { Real, Simulated };

class Workbench {
 public:
  using PartsFactory = std::function<WorkbenchParts(Engine&, Prompter&)>;

  Workbench(BenchTime time, Prompter& prompter, const PartsFactory& makeParts = MakeStandardParts);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  Engine& GetEngine() { return engine_; }
  Clock& GetClock() { return *clock_; }
  Prompter& GetPrompter() { return prompter_; }
  DeviceControl& Devices() { return *parts_.Devices; }
  Recorder& GetRecorder() { return recorder_; }
  bool Simulated() const { return sim_ != nullptr; }

  // Starts and stops the 20 ms tick: the real ticker's thread, or the
  // simulated schedule (which only moves in AdvanceMillis).
  void StartTick();
  void StopTick();
  bool Ticking() const { return ticking_; }

  // Simulated time only. The callbacks stand for the window's 100 ms and
  // 500 ms timers; they run on the calling thread without the engine lock.
  void SetTimerCallbacks(std::function<void()> every100ms, std::function<void()> every500ms);
  void AdvanceMillis(int64_t ms);

 private:
  struct Due {
    int64_t Tick = 0, Refresh = 0, Status = 0;
  };

  std::unique_ptr<SimClock> sim_;
  std::unique_ptr<SteadyClock> steady_;
  Clock* clock_;
  Prompter& prompter_;
  Engine engine_;
  Recorder recorder_;
  WorkbenchParts parts_;
  std::unique_ptr<Ticker> ticker_;
  bool ticking_ = false;
  std::function<void()> every100ms_, every500ms_;
  Due due_;
};

}  // namespace brevanto
