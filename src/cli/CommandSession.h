#pragma once
// One command's run on a Workbench, started up as the command line does it:
// on simulated time with the virtual devices for --fast, in real time on the
// environment's devices otherwise. What it adds is the command line's own:
// devices found by index or name in the lists with messages that name the
// option, Ctrl-C, a watch on the recording device, and the progress bar.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Workbench.h"
#include "cli/ProgressBar.h"
#include "engine/Prompter.h"
#include "engine/StallWatch.h"
#include "measure/MeasureBench.h"

namespace brevanto {

// Thrown when Ctrl-C (or SIGTERM) ends a run; unwinding closes the devices
// and finishes a recording, so the file on disk stays valid.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

// How many devices of a list of `count` the command line lists and takes
// indices for: as many as the device records hold.
int ListedDeviceCount(int count);

// A measurement's own streams (FormatStreams.h) as they opened: a rate,
// format, channel pair or buffering the devices do not take is a
// UsageError, "`asked`: " and what they take or how many channels they
// have; another refusal a RunError naming `devices`. Nothing when they
// opened.
void CheckOwnStreamsOpened(const OpenStatus& opened, const std::string& asked, const std::string& devices);

class CommandSession {
 public:
  // Throws UsageError for an unusable BREVANTO_AUDIO or BREVANTO_VIRTUAL.
  // --fast always runs on the virtual devices; `devices` chooses otherwise
  // (DeviceSet::None for a run that opens no device, so it never touches
  // ALSA).
  CommandSession(bool fast, Prompter& prompter, DeviceSet devices = DeviceSet::Environment);
  ~CommandSession();
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;

  Workbench& GetWorkbench() { return *workbench_; }
  Engine& GetEngine() { return workbench_->GetEngine(); }
  // What a measurement of the command reaches on the workbench.
  MeasureBench Bench() {
    return {GetEngine(), workbench_->Out().Devices(), workbench_->In().Devices(), workbench_->Display()};
  }

  // What the device lists could not reach (a sound server that refuses or
  // does not answer), told through the prompter, one message each.
  void TellListingProblems();

  // Open the device --playback or --recording names (DeviceMatch.h): its
  // index, name or PCM name as 'brevanto devices' shows them, or an ALSA PCM
  // name that opens. An index not listed, a name that matches several
  // devices or none is a UsageError listing the candidates; a device that
  // refuses is a RunError. Either way the listing's problems are told first.
  // `volumePercent` (0..100) is the volume of both channels, as the window's
  // volume bar sets it, from the first frame played.
  void OpenPlayback(const std::string& device, double volumePercent = 100);
  // For a measurement that opens its own streams (FormatStreams.h): the
  // device --playback or --recording names, found as OpenPlayback and
  // OpenRecording find it (with the same errors), and told as simulated
  // when it is the built-in simulation the user did not ask for.
  struct FoundDevice {
    int Index = 0;
    std::string Name;       // as listed
    std::string Label;      // for messages: index, name and PCM name
    bool Converts = false;  // a plugin or sound server, which may convert behind what it takes
  };
  FoundDevice FindPlayback(const std::string& device);
  FoundDevice FindRecording(const std::string& device);

  // Streams opened from now on buffer as asked (--buffer-ms, --period-ms);
  // a device that does not take it is then a UsageError naming what it takes.
  void RequestBuffering(const std::optional<BufferRequest>& request);
  void OpenRecording(const std::string& device);

  // The devices opened that are the built-in simulation though the user did
  // not ask for it ("playback device 0 \"Virtual Output\""): each is told
  // on opening, before the run, and a command's text output names them
  // first.
  const std::vector<std::string>& SimulatedDevices() const { return simulated_; }

  void StartTick() { workbench_->StartTick(); }
  // As a user does before a test: open both devices, start the tick and let
  // the signal settle through the loop.
  void StartMeasuring(const std::string& playback, const std::string& recording, double volumePercent = 100);

  using Timers = Workbench::Timers;
  // Runs the workbench with these timers until `ms` of workbench time have
  // passed or, checked after every 100 ms, `done` returns true (then true
  // is returned). `progress` (0..1) feeds the bar. Throws Interrupted on
  // Ctrl-C, and RunError when the open recording device has delivered
  // nothing for 3 s (StallWatch).
  bool Run(int64_t ms, const Timers& timers, const std::function<bool()>& done = {}, ProgressBar* bar = nullptr,
           const std::function<double()>& progress = {});

  // Lets the first blocks pass the loop from playback to recording, so a
  // measurement starts on signal that has been through it.
  void Settle();

 private:
  void OpenListedPlayback(const std::string& device, double volumePercent);
  void OpenListedRecording(const std::string& device);
  FoundDevice Find(const std::string& device, bool capture);
  void WatchCapture(int64_t nowMicros);
  void TellSimulation();

  bool fast_;
  std::vector<std::string> simulated_;
  size_t told_ = 0;
  std::unique_ptr<Workbench> workbench_;
  bool watchCapture_ = false;
  StallWatch captureStall_;  // on the recording device's buffer counter
};

}  // namespace brevanto
