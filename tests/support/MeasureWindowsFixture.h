#pragma once
// A simulated workbench on the virtual devices with the measurement windows,
// and the main window's 100 ms and 500 ms timer steps that call into them.
// Minutes of device time pass in well under a second.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QSettings>
#include <cstdlib>

#include "FakeSaveDialog.h"
#include "ScriptedPrompter.h"
#include "TempDir.h"
#include "app/Workbench.h"
#include "audio/VirtualDevices.h"
#include "measure/averaging/AveragingWindow.h"
#include "measure/localization/LocalizationWindow.h"
#include "measure/report/ReportWindow.h"
#include "measure/sweep/SweepWindow.h"
#include "ui/ConvertMp3Window.h"
#include "ui/MeasureWindows.h"

namespace brevanto::test {

// The windows remember choices per recording device in the settings: a
// folder of the test's own, told to Qt before any window reads it.
struct ScratchSettings {
  ScratchSettings() {
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.Path()));
  }
  TempDir folder;
};

class MeasureWindowsFixture {
 public:
  static constexpr int Loopback = 0;
  static constexpr int RoomMic = 1;

  explicit MeasureWindowsFixture(const std::string& virtualConfig = "")
      : workbench(WorkbenchTime::Simulated, prompter,
                  [virtualConfig](Clock& clock) {
                    return std::make_unique<VirtualDeviceLayer>(clock, ParseVirtualConfig(virtualConfig));
                  }),
        windows(MeasureWindows::Services{workbench, prompter, FormatSettings{}, &dialog,
                                         [this] { return "stamp" + std::to_string(++stamps); }},
                nullptr) {
    // The user's stored settings stay out of the tests: the speed of sound
    // is set here, and the folder and colours are the tests' own.
    workbench.StartUp(
        {.ReadSettings = false, .StartTick = true, .CheckOutputFolder = false, .OpenRecordingDevice = false});
    workbench.Settings().SoundSpeed = 340;
    workbench.SetTimers({[this] { Every100ms(); }, [this] { Every500ms(); }});
  }

  SignalState& State() { return workbench.GetEngine().State(); }

  void OpenPlayback() {
    auto lock = workbench.GetEngine().Lock();
    workbench.Out().OpenPlaybackDevice(State(), 0);
  }
  void OpenRecording(int device) {
    auto lock = workbench.GetEngine().Lock();
    workbench.In().OpenRecordingDevice(State(), 2, device);
  }
  void Run(int ms) { workbench.AdvanceMillis(ms); }
  // Runs in 100 ms steps until `done`, giving work on a thread of its own
  // (the report window's analysis) real time to end; false when it is not
  // done within `seconds` of real time, so a fault fails the test rather
  // than hanging it.
  bool RunUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Run(100);
    }
    return true;
  }

  // What the main window's refresh and status timers do for the test windows.
  void Every100ms() {
    RefreshMeasureWindows(windows);
    windows.Window<LocalizationWindow>().Timer1Timer();  // the window's own 100 ms timer
  }
  void Every500ms() { TickMeasureWindows(windows); }

  ScratchSettings settings;
  ScriptedPrompter prompter;
  FakeSaveDialog dialog;
  int stamps = 0;
  Workbench workbench;
  MeasureWindows windows;
};

}  // namespace brevanto::test
