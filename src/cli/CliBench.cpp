/*
 * Wraps a Workbench for one command, set up in the constructor as the program starts. Commands
 * open the devices by list index, start the tick and settle, then call Run with their timers. Run
 * drives those timers on the calling thread: in 100 ms steps of simulated time for --fast, or by
 * sleeping on a steady clock otherwise. After each step it checks the capture watch, the progress
 * bar, the interrupt flag and the done callback. Ctrl-C and capture silence end a run as
 * exceptions, so destructors close what is open.
 */
#include "cli/CliBench.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "audio/VirtualDevices.h"
#include "cli/CliErrors.h"
#include "engine/Defaults.h"
#include "files/Settings.h"

namespace brevanto {

namespace {

// One step of both run loops, the period of the fast timer; every fifth step is a multiple of
// StatusPeriodMs and fires the slow timer in real runs.
constexpr int64_t TimerStepMs = 100;
constexpr int64_t StatusPeriodMs = 500;
constexpr int64_t SettleMs = 500;
constexpr int64_t CaptureSilenceLimitMs = 3000;
// The caps arrays keep device d at record d + 1, so one record fewer than CapsRecords can name a
// device.
constexpr int MaxListedDevices = CapsRecords - 1;

// Written only by the signal handler and cleared as each run starts; it is atomic because the
// handler may interrupt the thread that reads it.
std::atomic<bool> interruptRequested{false};

void RequestInterrupt(int) { interruptRequested.store(true); }

// While a run goes on, Ctrl-C and SIGTERM end it between two timer steps
// instead of killing the process in the middle of a recording.
class InterruptHandlers {
 public:
  // Clearing first keeps an interrupt left over from an earlier run from ending this one. The
  // previous handlers are saved so the destructor can restore them when the run returns or throws.
  InterruptHandlers() {
    interruptRequested.store(false);
    struct sigaction action {};
    action.sa_handler = RequestInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~InterruptHandlers() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Without --fast the environment's layer is used; with it, virtual devices run on the bench's
// clock, configured from BREVANTO_VIRTUAL.
Workbench::LayerFactory LayerFor(bool fast) {
  if (!fast) return Workbench::EnvironmentLayer;
  return [](Clock& clock) -> std::unique_ptr<DeviceLayer> {
    return std::make_unique<VirtualDeviceLayer>(clock, ParseVirtualConfig(Env("BREVANTO_VIRTUAL")));
  };
}

// A std::invalid_argument from building the workbench becomes a UsageError, so it exits with
// status 2 and not as a run failure.
std::unique_ptr<Workbench> MakeBench(bool fast, Prompter& prompter) {
  try {
    return std::make_unique<Workbench>(fast ? BenchTime::Simulated : BenchTime::Real, prompter, LayerFor(fast));
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

// Reported devices beyond what the caps arrays can hold are not offered, so such an index fails in
// CheckListed.
int ListedCount(int count) { return std::min(count, MaxListedDevices); }

// An index past the list is a wrong value; with no device at all there is
// nothing the user could have typed instead, so the run fails.
void CheckListed(const std::string& option, const std::string& kind, int index, int listed) {
  // For example, with 3 devices listed, index 3 gives a UsageError naming "0 to 2".
  if (listed == 0) throw RunError("there is no " + kind + " device ('brevanto devices' lists none)");
  if (index < listed) return;
  throw UsageError(option + " '" + std::to_string(index) + "': there is no " + kind + " device " +
                   std::to_string(index) + " ('brevanto devices' lists 0 to " + std::to_string(listed - 1) + ")");
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// All of it runs under the engine lock, so the tick can not see half-read settings. The defaults
// must follow the settings, and the lists must exist before OpenPlayback or OpenRecording index
// into them.
CliBench::CliBench(bool fast, Prompter& prompter) : fast_(fast), bench_(MakeBench(fast, prompter)) {
  Engine& engine = bench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  // As the program starts: the stored settings, then the engine's defaults
  // (which keep the colour scheme the settings chose), then the device lists.
  ReadSettings(s, prompter);
  ApplyEngineDefaults(s);
  bench_->In().ListRecordingDevices(s);
  bench_->Out().ListPlaybackDevices(s);
}

CliBench::~CliBench() = default;

// The name is taken from the caps before opening, for the error text. Success is judged by
// s.PlaybackOpen, because a refusal is reported through the status without throwing.
void CliBench::OpenPlayback(int index) {
  Engine& engine = bench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int listed = ListedCount(s.OutDeviceCount);
  CheckListed("--playback", "playback", index, listed);
  const std::string name = s.OutCaps[index + 1].ProductName;
  s.PlaybackDeviceIndex = index;
  const OpenStatus opened = bench_->Out().OpenPlaybackDevice(s, index);
  if (!s.PlaybackOpen) {
    throw RunError("can not open playback device " + std::to_string(index) + " " + Quoted(name) + ": " +
                   opened.Text);
  }
}

// Uses recording slot 2 throughout: its index field, its open flag and its buffer counter. A
// device whose Formats value is below Format44Stereo16 is refused before any open is tried.
void CliBench::OpenRecording(int index) {
  Engine& engine = bench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int listed = ListedCount(s.InDeviceCount);
  CheckListed("--recording", "recording", index, listed);
  const DeviceCaps& caps = s.InCaps[index + 1];
  if (caps.Formats < Format44Stereo16) {
    throw RunError("recording device " + std::to_string(index) + " " + Quoted(caps.ProductName) +
                   " does not support 44.1 kHz stereo 16-bit");
  }
  s.RecDeviceIndex2 = index;
  const OpenStatus opened = bench_->In().OpenRecordingDevice(s, 2, index);
  if (!s.RecDeviceOpen[2]) {
    throw RunError("can not open recording device " + std::to_string(index) + " " + Quoted(caps.ProductName) +
                   ": " + opened.Text);
  }
  // The watch starts from the counter and time at opening, so the silence limit is counted from
  // here and not from the bench's start.
  watchCapture_ = true;
  lastBufferCounter_ = bench_->In().BufferCounter(2);
  lastDeliveryMs_ = bench_->GetClock().NowMicros() / 1000;
}

// Half a second with no timers, only to let blocks travel the loop.
void CliBench::Settle() { Run(SettleMs, {}); }

// Playback opens before recording and the tick starts only after both are open.
void CliBench::StartMeasuring(int playback, int recording) {
  OpenPlayback(playback);
  OpenRecording(recording);
  StartTick();
  Settle();
}

bool CliBench::Run(int64_t ms, const Timers& timers, const std::function<bool()>& done, ProgressBar* bar,
                   const std::function<double()>& progress) {
  // Lives for the whole run; its destructor restores the previous handlers on a normal return and
  // when an exception leaves.
  const InterruptHandlers handlers;
  const int64_t startMs = bench_->GetClock().NowMicros() / 1000;
  // Checked after every timer step: the watch on the recording device, the
  // progress bar, Ctrl-C, and whether the measurement is done.
  const auto stop = [&] {
    const int64_t nowMs = bench_->GetClock().NowMicros() / 1000;
    WatchCapture(nowMs);
    // Without a progress callback the bar shows elapsed time, for example 2500 ms of a 10000 ms
    // run shows 0.25.
    if (bar) bar->Show(progress ? progress() : static_cast<double>(nowMs - startMs) / ms);
    // Thrown between steps, never inside one, so a step's work is complete when the run unwinds.
    if (interruptRequested.load()) throw Interrupted();
    return done && done();
  };
  return fast_ ? RunSimulated(ms, timers, stop) : RunReal(ms, timers, stop);
}

bool CliBench::RunSimulated(int64_t ms, const Timers& timers, const std::function<bool()>& stop) {
  // The workbench fires these callbacks as it advances simulated time; Clear removes them on every
  // exit, including an exception thrown by stop.
  bench_->SetTimerCallbacks(timers.Every100ms, timers.Every500ms);
  struct Clear {
    Workbench& bench;
    ~Clear() { bench.SetTimerCallbacks({}, {}); }
  } clear{*bench_};
  for (int64_t passed = 0; passed < ms;) {
    // The last step is shortened to end exactly at ms: a 250 ms run advances 100, 100, then 50.
    const int64_t step = std::min(TimerStepMs, ms - passed);
    bench_->AdvanceMillis(step);
    passed += step;
    if (stop()) return true;
  }
  return false;
}

bool CliBench::RunReal(int64_t ms, const Timers& timers, const std::function<bool()>& stop) {
  using namespace std::chrono;
  // The window's timers fire on their own periods from the start of the run;
  // a late step is followed at once by the next due one.
  const steady_clock::time_point start = steady_clock::now();
  // Each wake is measured from start, so a late wake does not push later ones back. With ms of 250
  // it wakes at 100 and 200 and fires the timers, then at 250, where due differs from passed, so
  // it only checks stop and returns false.
  for (int64_t passed = TimerStepMs;; passed += TimerStepMs) {
    const int64_t due = std::min(passed, ms);
    std::this_thread::sleep_until(start + milliseconds(due));
    if (due == passed) {
      if (timers.Every100ms) timers.Every100ms();
      if (passed % StatusPeriodMs == 0 && timers.Every500ms) timers.Every500ms();
    }
    if (stop()) return true;
    if (due >= ms) return false;
  }
}

// Any change of the slot-2 buffer counter counts as a delivery and resets the time. The counter is
// read under the engine lock, and the silence is measured on the bench clock, so simulated runs
// time out in simulated time.
void CliBench::WatchCapture(int64_t nowMs) {
  if (!watchCapture_) return;
  uint32_t counter = 0;
  {
    auto lock = bench_->GetEngine().Lock();
    counter = bench_->In().BufferCounter(2);
  }
  if (counter != lastBufferCounter_) {
    lastBufferCounter_ = counter;
    lastDeliveryMs_ = nowMs;
    return;
  }
  if (nowMs - lastDeliveryMs_ >= CaptureSilenceLimitMs) {
    throw RunError("the recording device delivered no audio for " + std::to_string(CaptureSilenceLimitMs / 1000) +
                   " s; is it still connected?");
  }
}

}  // namespace brevanto
