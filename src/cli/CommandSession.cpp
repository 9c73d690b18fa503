#include "cli/CommandSession.h"

#include <signal.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "audio/VirtualDevices.h"
#include "cli/CliErrors.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/DeviceMatch.h"

namespace brevanto {

namespace {

constexpr int64_t SettleMs = 500;
constexpr int MaxListedDevices = CapsRecords - 1;

std::atomic<bool> interruptRequested{false};

void RequestInterrupt(int) { interruptRequested.store(true); }

// While a run goes on, Ctrl-C and SIGTERM end it between two timer steps
// instead of killing the process in the middle of a recording.
class InterruptHandlers {
 public:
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

// --fast: the virtual devices on simulated time.
std::unique_ptr<Workbench> MakeWorkbench(bool fast, Prompter& prompter, DeviceSet devices) {
  try {
    return fast ? std::make_unique<Workbench>(WorkbenchTime::Simulated, prompter, DeviceSet::Virtual)
                : std::make_unique<Workbench>(WorkbenchTime::Real, prompter, devices);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
}

// The command line reads the stored settings, takes the folders its options
// name, and starts the tick once its devices are open, so their first blocks
// already reach them.
constexpr StartUpSteps CommandLineStartUp{
    .ReadSettings = true, .StartTick = false, .CheckOutputFolder = false, .OpenRecordingDevice = false};

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string Labels(const std::array<DeviceCaps, CapsRecords>& caps, const std::vector<int>& indices) {
  std::string labels;
  for (int d : indices) labels += (labels.empty() ? "" : ", ") + DeviceLabel(caps, d);
  return labels;
}

// Every device of the list, or "none".
std::string AllLabels(const std::array<DeviceCaps, CapsRecords>& caps, int count) {
  if (count == 0) return "none";
  std::vector<int> all(static_cast<size_t>(count));
  std::iota(all.begin(), all.end(), 0);
  return Labels(caps, all);
}

// The option that names a device of one kind, and that kind's list.
struct DeviceKind {
  const char* Option;
  const char* Name;
  bool Capture;

  const std::array<DeviceCaps, CapsRecords>& Caps(Workbench& w) const {
    return Capture ? w.In().Devices().InCaps : w.Out().Devices().OutCaps;
  }
  int Listed(Workbench& w) const {
    return ListedDeviceCount(Capture ? w.In().Devices().InDeviceCount : w.Out().Devices().OutDeviceCount);
  }
  void Relist(Workbench& w) const {
    if (Capture) {
      w.In().ListRecordingDevices();
    } else {
      w.Out().ListPlaybackDevices();
    }
  }
};

constexpr DeviceKind PlaybackKind{"--playback", "playback", false};
constexpr DeviceKind RecordingKind{"--recording", "recording", true};

// Which list a message quotes: the virtual devices under --fast, else what
// 'brevanto devices' lists.
std::string ListedDevices(bool fast, const std::string& what) {
  return (fast ? "the virtual devices list " : "'brevanto devices' lists ") + what;
}

// A name no listed device has may be a PCM name ALSA knows: then it is
// listed, and its index returned. The caller holds the engine lock.
int AddNamedDevice(Workbench& workbench, bool fast, const DeviceKind& kind, const std::string& typed) {
  const std::optional<OpenStatus> added = workbench.Layer().AddNamedDevice(kind.Capture, typed);
  if (!added || added->Code == DeviceBadId) {
    throw UsageError(std::string(kind.Option) + " '" + typed + "': no " + kind.Name +
                     " device has that name or ALSA PCM name; " +
                     ListedDevices(fast, AllLabels(kind.Caps(workbench), kind.Listed(workbench))));
  }
  if (added->Code != DeviceOk) {
    throw RunError("can not open " + std::string(kind.Name) + " device " + Quoted(typed) + ": " + added->Text);
  }
  kind.Relist(workbench);
  for (int d = 0; d < kind.Listed(workbench); ++d) {
    if (kind.Caps(workbench)[d + 1].Pcm == typed) return d;
  }
  throw RunError("ALSA's " + Quoted(typed) + " device opens, but there is no place for it past the " +
                 std::to_string(kind.Listed(workbench)) + " " + kind.Name + " devices listed");
}

// The index in the list of `kind` of the device `typed` names
// (DeviceMatch.h). The caller holds the engine lock.
int FindDevice(Workbench& workbench, bool fast, const DeviceKind& kind, const std::string& typed) {
  const int listed = kind.Listed(workbench);
  const std::string wrong = std::string(kind.Option) + " '" + typed + "': ";
  if (const std::optional<int> index = DeviceIndexOf(typed)) {
    // With no device at all there is no index the user could have typed
    // instead, so the run fails.
    if (listed == 0) {
      throw RunError("there is no " + std::string(kind.Name) + " device ('brevanto devices' lists none)");
    }
    if (*index < listed) return *index;
    throw UsageError(wrong + "there is no " + kind.Name + " device " + typed + " (" +
                     ListedDevices(fast, "0 to " + std::to_string(listed - 1)) + ")");
  }
  const std::vector<int> named = DevicesNamed(typed, kind.Caps(workbench), listed);
  if (named.size() == 1) return named[0];
  if (named.size() > 1) {
    throw UsageError(wrong + std::to_string(named.size()) + " " + kind.Name + " devices match: " +
                     Labels(kind.Caps(workbench), named) + "; give the index, the whole name or the ALSA PCM name");
  }
  return AddNamedDevice(workbench, fast, kind, typed);
}

// A built-in virtual device the user did not ask for: neither --fast, nor
// BREVANTO_AUDIO=virtual, nor the device named. It stands in as device 0
// when ALSA lists nothing (no sound card, no sound server), and a run on it
// prints figures that look like a sound card's.
bool UnaskedSimulation(bool fast, const std::string& typed, const DeviceCaps& caps) {
  const char* audio = std::getenv("BREVANTO_AUDIO");
  if (fast || (audio && std::string(audio) == "virtual") || !DeviceIndexOf(typed)) return false;
  return caps.Pcm.empty() &&
         (caps.ProductName == VirtualDeviceLayer::OutputName || caps.ProductName == VirtualDeviceLayer::LoopbackName ||
          caps.ProductName == VirtualDeviceLayer::RoomMicName);
}

}  // namespace

int ListedDeviceCount(int count) { return std::min(count, MaxListedDevices); }

CliIo::CliIo(std::ostream& out, std::ostream& err, bool errIsTerminal)
    : Out(out), Err(err), ErrIsTerminal(errIsTerminal) {}

// The session goes before the prompter it tells its messages through.
CliIo::~CliIo() { session_.reset(); }

std::string CliIo::SimulationLines() const {
  std::string lines;
  if (!session_) return lines;
  for (const std::string& device : session_->SimulatedDevices()) {
    lines += "# simulated, not a sound card: " + device + "\n";
  }
  return lines;
}

CommandSession& CliIo::Session(bool fast, DeviceSet devices) {
  if (!session_) {
    prompter_ = std::make_unique<CliPrompter>(Err);
    session_ = std::make_unique<CommandSession>(fast, *prompter_, devices);
  }
  return *session_;
}

CommandSession::CommandSession(bool fast, Prompter& prompter, DeviceSet devices)
    : fast_(fast), workbench_(MakeWorkbench(fast, prompter, devices)) {
  workbench_->StartUp(CommandLineStartUp);
}

CommandSession::~CommandSession() = default;

void CommandSession::TellListingProblems() {
  for (const std::string& problem : workbench_->Layer().ListingProblems()) workbench_->GetPrompter().Message(problem);
}

void CommandSession::OpenPlayback(const std::string& device, double volumePercent) {
  try {
    OpenListedPlayback(device, volumePercent);
  } catch (const std::exception&) {
    TellListingProblems();  // they may well be why
    throw;
  }
  TellSimulation();
}

void CommandSession::OpenRecording(const std::string& device) {
  try {
    OpenListedRecording(device);
  } catch (const std::exception&) {
    TellListingProblems();
    throw;
  }
  TellSimulation();
}

// Before the run, with what the device lists could not reach, which is
// most likely why.
void CommandSession::TellSimulation() {
  if (simulated_.size() == told_) return;
  if (told_ == 0) TellListingProblems();
  for (; told_ < simulated_.size(); ++told_) {
    workbench_->GetPrompter().Message(
        simulated_[told_] +
        " is Brevanto's built-in simulation, not a sound card: no sound card or sound server was found. What is "
        "measured is the simulation; name the device, or give --fast, to run on it on purpose.");
  }
}

void CommandSession::OpenListedPlayback(const std::string& device, double volumePercent) {
  Engine& engine = workbench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int index = FindDevice(*workbench_, fast_, PlaybackKind, device);
  PlaybackDevices& devices = workbench_->Out().Devices();
  const std::string label = DeviceLabel(devices.OutCaps, index);
  devices.PlaybackDeviceIndex = index;
  // The volume bar's positions: 655.35 to the percent.
  const int volume = static_cast<int>(std::lround(volumePercent * 655.35));
  const OpenStatus opened = workbench_->Out().OpenPlaybackDevice(s, index, volume);
  if (opened.Code == DeviceBadBuffering) throw UsageError("playback device " + label + ": " + opened.Text);
  if (!s.PlaybackOpen) throw RunError("can not open playback device " + label + ": " + opened.Text);
  if (UnaskedSimulation(fast_, device, devices.OutCaps[index + 1])) simulated_.push_back("playback device " + label);
}

void CommandSession::OpenListedRecording(const std::string& device) {
  Engine& engine = workbench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int index = FindDevice(*workbench_, fast_, RecordingKind, device);
  RecordingDevices& devices = workbench_->In().Devices();
  const std::string label = DeviceLabel(devices.InCaps, index);
  const DeviceCaps& caps = devices.InCaps[index + 1];
  // One that did not answer when listed is refused as such by the open.
  if (caps.Answering && caps.Formats < Format44Stereo16) {
    throw RunError("recording device " + label + " does not support 44.1 kHz stereo 16-bit");
  }
  devices.RecDeviceIndex2 = index;
  const OpenStatus opened = workbench_->In().OpenRecordingDevice(s, 2, index);
  if (opened.Code == DeviceBadBuffering) throw UsageError("recording device " + label + ": " + opened.Text);
  if (!s.RecDeviceOpen[2]) throw RunError("can not open recording device " + label + ": " + opened.Text);
  if (UnaskedSimulation(fast_, device, caps)) simulated_.push_back("recording device " + label);
  watchCapture_ = true;
  captureStall_.Start(workbench_->In().BufferCounter(2), workbench_->GetClock().NowMicros());
}

void CheckOwnStreamsOpened(const OpenStatus& opened, const std::string& asked, const std::string& devices) {
  if (opened.Code == DeviceBadFormat || opened.Code == DeviceBadBuffering) {
    throw UsageError(asked + ": " + opened.Text);
  }
  if (opened.Code != DeviceOk) throw RunError("can not open " + devices + ": " + opened.Text);
}

CommandSession::FoundDevice CommandSession::FindPlayback(const std::string& device) { return Find(device, false); }

CommandSession::FoundDevice CommandSession::FindRecording(const std::string& device) { return Find(device, true); }

CommandSession::FoundDevice CommandSession::Find(const std::string& device, bool capture) {
  FoundDevice found;
  try {
    auto lock = workbench_->GetEngine().Lock();
    const DeviceKind& kind = capture ? RecordingKind : PlaybackKind;
    found.Index = FindDevice(*workbench_, fast_, kind, device);
    const DeviceCaps& caps = kind.Caps(*workbench_)[found.Index + 1];
    found.Name = caps.ProductName;
    found.Label = DeviceLabel(kind.Caps(*workbench_), found.Index);
    found.Converts = caps.Takes.Converts;
    if (UnaskedSimulation(fast_, device, caps)) simulated_.push_back(std::string(kind.Name) + " device " + found.Label);
  } catch (const std::exception&) {
    TellListingProblems();
    throw;
  }
  TellSimulation();
  return found;
}

void CommandSession::RequestBuffering(const std::optional<BufferRequest>& request) {
  if (request) workbench_->Layer().RequestBuffering(*request);
}

void CommandSession::Settle() { Run(SettleMs, {}); }

void CommandSession::StartMeasuring(const std::string& playback, const std::string& recording, double volumePercent) {
  OpenPlayback(playback, volumePercent);
  OpenRecording(recording);
  StartTick();
  Settle();
}

bool CommandSession::Run(int64_t ms, const Timers& timers, const std::function<bool()>& done, ProgressBar* bar,
                         const std::function<double()>& progress) {
  const InterruptHandlers handlers;
  workbench_->SetTimers(timers);
  // The timers refer to the caller's state, which ends with this call.
  struct Clear {
    Workbench& workbench;
    ~Clear() { workbench.SetTimers({}); }
  } clear{*workbench_};
  const int64_t startMs = workbench_->GetClock().NowMicros() / 1000;
  // Checked after every timer step: the watch on the recording device, the
  // progress bar, Ctrl-C, and whether the measurement is done.
  const auto stop = [&] {
    const int64_t nowMicros = workbench_->GetClock().NowMicros();
    const int64_t nowMs = nowMicros / 1000;
    WatchCapture(nowMicros);
    if (bar) bar->Show(progress ? progress() : static_cast<double>(nowMs - startMs) / ms);
    if (interruptRequested.load()) throw Interrupted();
    return done && done();
  };
  return workbench_->RunFor(ms, stop);
}

void CommandSession::WatchCapture(int64_t nowMicros) {
  if (!watchCapture_) return;
  uint32_t counter = 0;
  {
    auto lock = workbench_->GetEngine().Lock();
    counter = workbench_->In().BufferCounter(2);
  }
  if (captureStall_.Stalled(counter, nowMicros)) throw RunError(StallWatch::Message);
}

}  // namespace brevanto
