#pragma once
// What the main window's timers and menus need from the three measurement
// windows and the MP3 window. The main window owns the timers; the
// measurement windows (or the command line, or a test) answer these calls.

namespace brevanto {

class MeasureWindowHooks {
 public:
  virtual ~MeasureWindowHooks() = default;

  // Whether a sweep runs, and whether the localization window measures.
  virtual bool Sweeping() = 0;
  virtual bool Localizing() = 0;

  // 100 ms refresh, while averaging runs: redraw the averaged plot, show the count.
  virtual void AveragingRefresh() = 0;
  // 100 ms refresh, while the localization window is shown: measure the
  // pulse delay and show 20 - PulseDelayMs.
  virtual void LocalizationRefresh() = 0;
  // 500 ms status timer, while a sweep runs: show the frequency, take one
  // sweep step and redraw the sweep plot.
  virtual void SweepStatusTick() = 0;
  // 500 ms status timer, while no sweep runs: the sweep's Start button reads "Start".
  virtual void SweepIdleTick() = 0;
  // 100 ms refresh: the sound card report's next step while it runs.
  virtual void ReportRefresh() = 0;

  // Main menu: show the windows (the menu handlers ask their device
  // questions and set the generator mode first).
  virtual void ShowSineSweep() = 0;
  virtual void ShowLocalization() = 0;
  virtual void ShowAveraging() = 0;
  virtual void ShowConvertMp3() = 0;
  virtual void ShowSoundCardReport() = 0;
};

}  // namespace brevanto
