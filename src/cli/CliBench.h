#pragma once
// One command's bench: the window's Workbench (engine, clock, devices,
// recorder), set up as the program starts (settings, engine defaults,
// device lists), with the devices opened as a user opens them before a
// test, and the UI thread's 100 ms and 500 ms timers run on the calling
// thread: on simulated time with the virtual devices for --fast, in real
// time on the environment's devices otherwise.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/Workbench.h"
#include "cli/ProgressBar.h"
#include "engine/Prompter.h"

namespace brevanto {

// Thrown when Ctrl-C (or SIGTERM) ends a run; unwinding closes the devices
// and finishes a recording, so the file on disk stays valid.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

class CliBench {
 public:
  // Throws UsageError for an unusable BREVANTO_AUDIO or BREVANTO_VIRTUAL.
  CliBench(bool fast, Prompter& prompter);
  ~CliBench();
  CliBench(const CliBench&) = delete;
  CliBench& operator=(const CliBench&) = delete;

  Workbench& Bench() { return *bench_; }
  Engine& GetEngine() { return bench_->GetEngine(); }

  // Open device `index` of the list as 'brevanto devices' shows it. An index
  // not listed is a UsageError; a device that refuses is a RunError.
  void OpenPlayback(int index);
  void OpenRecording(int index);

  void StartTick() { bench_->StartTick(); }
  // As a user does before a test: open both devices, start the tick and let
  // the signal settle through the loop.
  void StartMeasuring(int playback, int recording);

  using Timers = Workbench::Timers;
  // Runs the workbench with these timers until `ms` of bench time have
  // passed or, checked after every 100 ms, `done` returns true (then true
  // is returned). `progress` (0..1) feeds the bar. Throws Interrupted on
  // Ctrl-C, and RunError when the open recording device has delivered
  // nothing for 3 s.
  bool Run(int64_t ms, const Timers& timers, const std::function<bool()>& done = {},
           ProgressBar* bar = nullptr, const std::function<double()>& progress = {});

  // Lets the first blocks pass the loop from playback to recording, so a
  // measurement starts on signal that has been through it.
  void Settle();

 private:
  void WatchCapture(int64_t nowMs);

  std::unique_ptr<Workbench> bench_;
  bool watchCapture_ = false;
  uint32_t lastBufferCounter_ = 0;
  int64_t lastDeliveryMs_ = 0;
};

}  // namespace brevanto
