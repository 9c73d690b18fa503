#include "app/Workbench.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/Defaults.h"
#include "files/OutputFolder.h"
#include "files/Settings.h"

namespace brevanto {

namespace {

constexpr int64_t TickPeriodMs = 20;
constexpr int64_t RefreshesPerStatus = Workbench::StatusPeriodMs / Workbench::RefreshPeriodMs;

Clock& ChooseClock(WorkbenchTime time, std::unique_ptr<SimClock>& sim, std::unique_ptr<SteadyClock>& steady) {
  if (time == WorkbenchTime::Simulated) {
    sim = std::make_unique<SimClock>();
    return *sim;
  }
  steady = std::make_unique<SteadyClock>();
  return *steady;
}

}  // namespace

Workbench::Workbench(WorkbenchTime time, Prompter& prompter, DeviceSet devices)
    : Workbench(time, prompter, [devices](Clock& clock) { return CreateDeviceLayer(clock, devices); }) {}

Workbench::Workbench(WorkbenchTime time, Prompter& prompter, const LayerFactory& makeLayer)
    : clock_(&ChooseClock(time, sim_, steady_)),
      prompter_(prompter),
      engine_(*clock_),
      layer_(makeLayer(*clock_)),
      waveIn_(*layer_, prompter_),
      waveOut_(*layer_, prompter_),
      recorder_(*clock_, prompter_) {
  engine_.SetPorts({&waveOut_, &waveIn_, &recorder_});
}

Workbench::~Workbench() {
  StopTick();
  // Devices go before the layer that made them.
  auto lock = engine_.Lock();
  recorder_.StopRecording(engine_.State());
  waveIn_.CloseRecordingDevice(engine_.State(), 1);
  waveIn_.CloseRecordingDevice(engine_.State(), 2);
  waveOut_.ClosePlaybackDevice(engine_.State());
}

// ---------------------------------------------------------------- start-up

void Workbench::StartUp(const StartUpSteps& steps) {
  if (steps.ReadSettings) ReadStoredSettings();
  if (steps.StartTick) StartTick();
  if (steps.CheckOutputFolder) SettleOutputFolder();
  auto lock = engine_.Lock();
  // The defaults keep the colour scheme the settings chose.
  ApplyEngineDefaults(engine_.State());
  ListDevices();
  if (steps.OpenRecordingDevice) OpenFirstRecordingDevice();
}

void Workbench::ReadStoredSettings() {
  ReadSettings(settings_, prompter_);
  display_.ColorScheme = settings_.ColorScheme;
  auto lock = engine_.Lock();
  recorder_.Files().OutputFolder = settings_.OutputFolder;
}

void Workbench::WriteStoredSettings() {
  {
    auto lock = engine_.Lock();
    const RecordFiles& files = recorder_.Files();
    settings_.OutputFolder = files.OutputFolder;
    settings_.MissingOutputFolder = files.MissingOutputFolder;
  }
  settings_.ColorScheme = display_.ColorScheme;
  WriteSettings(settings_, prompter_);
}

void Workbench::SettleOutputFolder() {
  std::string problem;
  {
    auto lock = engine_.Lock();
    try {
      CheckOutputFolder(recorder_.Files());
    } catch (const std::exception& e) {
      // Without an output folder only recording fails; the workbench itself
      // must still start with its defaults.
      problem = e.what();
    }
  }
  // Told outside the lock: the tick already runs, and a message box waits
  // for the user.
  if (!problem.empty()) prompter_.Message(problem);
}

void Workbench::ListDevices() {
  RecordingDevices& in = waveIn_.Devices();
  waveIn_.ListRecordingDevices();
  if (in.InDeviceCount > 0) in.RecDeviceIndex1 = in.RecDeviceIndex2 = 0;
  PlaybackDevices& out = waveOut_.Devices();
  waveOut_.ListPlaybackDevices();
  if (out.OutDeviceCount > 0) out.PlaybackDeviceIndex = 0;
}

void Workbench::OpenFirstRecordingDevice() {
  if (engine_.State().RecDeviceOpen[2]) return;
  RecordingDevices& in = waveIn_.Devices();
  in.InDeviceCount = waveIn_.RecordingDeviceCount();
  waveIn_.OpenRecordingDevice(engine_.State(), 2, in.RecDeviceIndex2);
}

void Workbench::UseTimedStreams(bool timed) {
  if (timed == timedStreams_) return;
  timedStreams_ = timed;
  // At the layer's own sizes: the window, the one caller, asks for no others.
  layer_->RequestBuffering(BufferRequest{.Timed = timed});
  if (!layer_->TimingSetsBuffering()) return;
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  if (s.PlaybackOpen && waveOut_.Device()) {
    // Both channels' volumes as they were; the right one from the first frame.
    const uint32_t volume = waveOut_.Device()->GetVolume();
    waveOut_.ClosePlaybackDevice(s);
    waveOut_.OpenPlaybackDevice(s, waveOut_.Devices().PlaybackDeviceIndex, static_cast<int>(volume >> 16));
    if (waveOut_.Device()) waveOut_.Device()->SetVolume(volume);
  }
  const RecordingDevices& in = waveIn_.Devices();
  for (int slot = 1; slot <= 2; ++slot) {
    if (!s.RecDeviceOpen[slot]) continue;
    waveIn_.CloseRecordingDevice(s, slot);
    waveIn_.OpenRecordingDevice(s, slot, slot == 1 ? in.RecDeviceIndex1 : in.RecDeviceIndex2);
  }
}

// ---------------------------------------------------------------- tick and timers

void Workbench::StartTick() {
  if (ticking_) return;
  ticking_ = true;
  timerSteps_ = 0;
  if (Simulated()) {
    // The tick first, so at equal times it runs before the timers, as the
    // tick thread would usually win that race.
    schedule_ = std::make_unique<Schedule>(*sim_);
    schedule_->Every(TickPeriodMs, [this] { engine_.Tick(); });
    schedule_->Every(RefreshPeriodMs, [this] { TimerStep(); });
    return;
  }
  ticker_ = std::make_unique<Ticker>(engine_);
  ticker_->Start();
}

void Workbench::StopTick() {
  if (!ticking_) return;
  ticking_ = false;
  schedule_.reset();
  if (ticker_) ticker_->Stop();
  ticker_.reset();
}

void Workbench::SetTimers(Timers timers) { timers_ = std::move(timers); }

void Workbench::Fire100ms() {
  if (timers_.Every100ms) timers_.Every100ms();
}

void Workbench::Fire500ms() {
  if (timers_.Every500ms) timers_.Every500ms();
}

// Steps count from the start of the tick, so the status timer falls due
// with every fifth refresh and runs after it.
void Workbench::TimerStep() {
  const bool status = ++timerSteps_ % RefreshesPerStatus == 0;
  Fire100ms();
  if (status) Fire500ms();
}

bool Workbench::RunFor(int64_t ms, const std::function<bool()>& stop) {
  return Simulated() ? RunSimulated(ms, stop) : RunReal(ms, stop);
}

bool Workbench::RunSimulated(int64_t ms, const std::function<bool()>& stop) {
  for (int64_t passed = 0; passed < ms;) {
    const int64_t step = std::min(RefreshPeriodMs, ms - passed);
    AdvanceMillis(step);
    passed += step;
    if (stop && stop()) return true;
  }
  return false;
}

bool Workbench::RunReal(int64_t ms, const std::function<bool()>& stop) {
  using namespace std::chrono;
  // Steps are due on whole periods from the start of the run; a late step
  // is followed at once by the next due one.
  const steady_clock::time_point start = steady_clock::now();
  for (int64_t passed = RefreshPeriodMs;; passed += RefreshPeriodMs) {
    const int64_t due = std::min(passed, ms);
    std::this_thread::sleep_until(start + milliseconds(due));
    if (due == passed) TimerStep();
    if (stop && stop()) return true;
    if (due >= ms) return false;
  }
}

void Workbench::AdvanceMillis(int64_t ms) {
  if (!Simulated()) throw std::logic_error("AdvanceMillis needs a simulated workbench");
  if (schedule_)
    schedule_->Advance(ms);
  else
    sim_->AdvanceMillis(ms);
}

}  // namespace brevanto
