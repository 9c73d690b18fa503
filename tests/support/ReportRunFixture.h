#pragma once
// The report's run on a simulated workbench, the virtual output looped to
// the recording slot the report keeps, stepped as the window's and the
// command line's 100 ms timer steps it.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "ScriptedPrompter.h"
#include "app/Workbench.h"
#include "audio/VirtualDevices.h"
#include "measure/MeasureBench.h"
#include "measure/report/ReportRun.h"

namespace brevanto::test {

class ReportLoop {
 public:
  ReportLoop()
      : workbench(WorkbenchTime::Simulated, prompter,
                  [](Clock& clock) { return std::make_unique<VirtualDeviceLayer>(clock, VirtualConfig{}); }) {
    workbench.StartUp(
        {.ReadSettings = false, .StartTick = true, .CheckOutputFolder = false, .OpenRecordingDevice = false});
    {
      auto lock = workbench.GetEngine().Lock();
      SignalState& s = workbench.GetEngine().State();
      workbench.Out().OpenPlaybackDevice(s, 0);
      workbench.In().OpenRecordingDevice(s, ReportRun::Slot, 0);
    }
    workbench.AdvanceMillis(500);
  }

  // What the run measures on: the workbench's engine and devices.
  MeasureBench Bench() {
    return {workbench.GetEngine(), workbench.Out().Devices(), workbench.In().Devices(), workbench.Display()};
  }

  // Steps `run` after every 100 ms of workbench time until `done`, giving
  // an analysis on a worker real time between steps; `step` runs each step
  // (the run's own Step unless given). False after a minute of real time.
  bool StepUntil(ReportRun& run, const std::function<bool()>& done, const std::function<void()>& step = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (run.Analysing()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      workbench.AdvanceMillis(100);
      if (step) {
        step();
      } else {
        run.Step();
      }
    }
    return true;
  }

  ScriptedPrompter prompter;
  Workbench workbench;
};

}  // namespace brevanto::test
