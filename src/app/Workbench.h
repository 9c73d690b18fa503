#pragma once
// One running workbench: the engine with its clock, the device layer, the
// playback and recording devices and the recorder, joined into the tick's
// ports, with the display settings and the settings kept between runs, so
// the window, the command line and the tests run the same code.
// It also owns what start-up does (StartUp) and how the UI thread's 100 ms
// and 500 ms timers run beside the 20 ms tick (SetTimers, RunFor).
// The program runs it on the steady clock with the real 20 ms ticker; tests
// and the fast command line run it on a simulated clock, where AdvanceMillis
// runs every due tick and every due timer in time order on the calling
// thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "audio/DeviceLayer.h"
#include "audio/DeviceLayerFactory.h"
#include "audio/WaveIn.h"
#include "audio/WaveOut.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "engine/Schedule.h"
#include "engine/Ticker.h"
#include "files/Recorder.h"
#include "files/Settings.h"
#include "graph/DisplaySettings.h"

namespace brevanto {

enum class WorkbenchTime { Real, Simulated };

// The steps of start-up, always taken in this order; the window takes them
// all, the command line and the tests leave out what they do their own way.
struct StartUpSteps {
  // The output folder, colour scheme and speed of sound of the last run.
  bool ReadSettings = true;
  // The window ticks from the start; a command first opens its devices, so
  // its first blocks already reach them.
  bool StartTick = true;
  // The window settles its output folder (the music folder when the stored
  // one is gone); a command takes the folder its options name.
  bool CheckOutputFolder = true;
  // The window opens the first recording device at once; a command opens
  // the one its options name.
  bool OpenRecordingDevice = true;
};

class Workbench {
 public:
  // Builds the device layer on the workbench's clock.
  using LayerFactory = std::function<std::unique_ptr<DeviceLayer>(Clock&)>;

  // Throws std::invalid_argument for an audio setting of the environment
  // that can not be used (see CreateDeviceLayer).
  Workbench(WorkbenchTime time, Prompter& prompter, DeviceSet devices = DeviceSet::Environment);
  Workbench(WorkbenchTime time, Prompter& prompter, const LayerFactory& makeLayer);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  Engine& GetEngine() { return engine_; }
  Clock& GetClock() { return *clock_; }
  Prompter& GetPrompter() { return prompter_; }
  DeviceLayer& Layer() { return *layer_; }
  // Called with the engine lock held, as the device modules require.
  WaveIn& In() { return waveIn_; }
  WaveOut& Out() { return waveOut_; }
  Recorder& GetRecorder() { return recorder_; }
  // The UI thread's: the main window's panels show with these, the
  // measurements' plots take their colour scheme (on the command line too).
  DisplaySettings& Display() { return display_; }
  // As read at start-up; the speed of sound lives here while the program runs.
  StoredSettings& Settings() { return settings_; }
  bool Simulated() const { return sim_ != nullptr; }

  // Start-up on a new workbench: the stored settings (the output folder to
  // the recorder, the colour scheme to the display), the 20 ms tick, the
  // output folder, the engine's defaults, the device lists with the first
  // device of each kind chosen, and the recording device of slot 2 opened.
  // A folder that can not be made is reported and start-up goes on.
  void StartUp(const StartUpSteps& steps);
  // At close: the output folder, the colour scheme and the speed of sound,
  // as they stand, into the user's settings.
  void WriteStoredSettings();

  // Whether the streams of the devices tell times that something reads: a
  // measurement that places its capture against its stimulus by them (the
  // sound card report) needs timed streams; the window's live display, a
  // sweep or a recording only count blocks, and untimed streams take a
  // sound server's longer periods, which cost it and us less. Applies to
  // the devices opened from now on, and when it changes, opens the open
  // ones again with their indices and volume (the display then misses a
  // block or two) where the device layer's streams differ. Timed until
  // asked otherwise. Without the engine lock.
  void UseTimedStreams(bool timed);

  // Starts and stops the 20 ms tick: the real ticker's thread, or the
  // simulated schedule (which only moves in AdvanceMillis).
  void StartTick();
  void StopTick();
  bool Ticking() const { return ticking_; }

  // The UI thread's timers: the 100 ms refresh and the 500 ms status timer.
  // They run on the calling thread without the engine lock, after the tick
  // that falls due with them, the refresh before the status timer.
  struct Timers {
    std::function<void()> Every100ms;
    std::function<void()> Every500ms;
  };
  static constexpr int64_t RefreshPeriodMs = 100;
  static constexpr int64_t StatusPeriodMs = 500;
  void SetTimers(Timers timers);
  // What the window's own Qt timers of the two periods call.
  void Fire100ms();
  void Fire500ms();

  // Lets `ms` of workbench time pass on the calling thread with the timers
  // running: on simulated time through AdvanceMillis, in real time by
  // sleeping between them. `stop`, asked after every 100 ms, ends the run
  // early; the result says whether it did.
  bool RunFor(int64_t ms, const std::function<bool()>& stop = {});
  // Simulated time only.
  void AdvanceMillis(int64_t ms);

 private:
  void ReadStoredSettings();
  void SettleOutputFolder();
  void ListDevices();
  void OpenFirstRecordingDevice();
  void TimerStep();
  bool RunSimulated(int64_t ms, const std::function<bool()>& stop);
  bool RunReal(int64_t ms, const std::function<bool()>& stop);

  std::unique_ptr<SimClock> sim_;
  std::unique_ptr<SteadyClock> steady_;
  Clock* clock_;
  Prompter& prompter_;
  Engine engine_;
  std::unique_ptr<DeviceLayer> layer_;
  WaveIn waveIn_;
  WaveOut waveOut_;
  Recorder recorder_;
  DisplaySettings display_;
  StoredSettings settings_;
  std::unique_ptr<Schedule> schedule_;
  std::unique_ptr<Ticker> ticker_;
  bool ticking_ = false;
  bool timedStreams_ = true;
  Timers timers_;
  int64_t timerSteps_ = 0;  // 100 ms steps since the tick started
};

}  // namespace brevanto
