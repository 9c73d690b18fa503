#include "cli/CommandSession.h"

#include <signal.h>

#include <atomic>
#include <stdexcept>

#include "cli/CliErrors.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"

namespace brevanto {

namespace {

constexpr int64_t SettleMs = 500;
constexpr int64_t CaptureSilenceLimitMs = 3000;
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

// An index past the list is a wrong value; with no device at all there is
// nothing the user could have typed instead, so the run fails.
void CheckListed(const std::string& option, const std::string& kind, int index, int listed) {
  if (listed == 0) throw RunError("there is no " + kind + " device ('brevanto devices' lists none)");
  if (index < listed) return;
  throw UsageError(option + " '" + std::to_string(index) + "': there is no " + kind + " device " +
                   std::to_string(index) + " ('brevanto devices' lists 0 to " + std::to_string(listed - 1) + ")");
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

int ListedDeviceCount(int count) { return std::min(count, MaxListedDevices); }

CliIo::CliIo(std::ostream& out, std::ostream& err, bool errIsTerminal)
    : Out(out), Err(err), ErrIsTerminal(errIsTerminal) {}

// The session goes before the prompter it tells its messages through.
CliIo::~CliIo() { session_.reset(); }

CommandSession& CliIo::Session(bool fast, DeviceSet devices) {
  if (!session_) {
    prompter_ = std::make_unique<CliPrompter>(Err);
    session_ = std::make_unique<CommandSession>(fast, *prompter_, devices);
  }
  return *session_;
}

CommandSession::CommandSession(bool fast, Prompter& prompter, DeviceSet devices)
    : workbench_(MakeWorkbench(fast, prompter, devices)) {
  workbench_->StartUp(CommandLineStartUp);
}

CommandSession::~CommandSession() = default;

void CommandSession::TellListingProblems() {
  for (const std::string& problem : workbench_->Layer().ListingProblems()) workbench_->GetPrompter().Message(problem);
}

void CommandSession::OpenPlayback(int index) {
  try {
    OpenListedPlayback(index);
  } catch (const std::exception&) {
    TellListingProblems();  // they may well be why
    throw;
  }
}

void CommandSession::OpenRecording(int index) {
  try {
    OpenListedRecording(index);
  } catch (const std::exception&) {
    TellListingProblems();
    throw;
  }
}

void CommandSession::OpenListedPlayback(int index) {
  Engine& engine = workbench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int listed = ListedDeviceCount(s.OutDeviceCount);
  CheckListed("--playback", "playback", index, listed);
  const std::string name = s.OutCaps[index + 1].ProductName;
  s.PlaybackDeviceIndex = index;
  const OpenStatus opened = workbench_->Out().OpenPlaybackDevice(s, index);
  if (!s.PlaybackOpen) {
    throw RunError("can not open playback device " + std::to_string(index) + " " + Quoted(name) + ": " + opened.Text);
  }
}

void CommandSession::OpenListedRecording(int index) {
  Engine& engine = workbench_->GetEngine();
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  const int listed = ListedDeviceCount(s.InDeviceCount);
  CheckListed("--recording", "recording", index, listed);
  const DeviceCaps& caps = s.InCaps[index + 1];
  // One that did not answer when listed is refused as such by the open.
  if (caps.Answering && caps.Formats < Format44Stereo16) {
    throw RunError("recording device " + std::to_string(index) + " " + Quoted(caps.ProductName) +
                   " does not support 44.1 kHz stereo 16-bit");
  }
  s.RecDeviceIndex2 = index;
  const OpenStatus opened = workbench_->In().OpenRecordingDevice(s, 2, index);
  if (!s.RecDeviceOpen[2]) {
    throw RunError("can not open recording device " + std::to_string(index) + " " + Quoted(caps.ProductName) + ": " +
                   opened.Text);
  }
  watchCapture_ = true;
  lastBufferCounter_ = workbench_->In().BufferCounter(2);
  lastDeliveryMs_ = workbench_->GetClock().NowMicros() / 1000;
}

void CommandSession::Settle() { Run(SettleMs, {}); }

void CommandSession::StartMeasuring(int playback, int recording) {
  OpenPlayback(playback);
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
    const int64_t nowMs = workbench_->GetClock().NowMicros() / 1000;
    WatchCapture(nowMs);
    if (bar) bar->Show(progress ? progress() : static_cast<double>(nowMs - startMs) / ms);
    if (interruptRequested.load()) throw Interrupted();
    return done && done();
  };
  return workbench_->RunFor(ms, stop);
}

void CommandSession::WatchCapture(int64_t nowMs) {
  if (!watchCapture_) return;
  uint32_t counter = 0;
  {
    auto lock = workbench_->GetEngine().Lock();
    counter = workbench_->In().BufferCounter(2);
  }
  if (counter != lastBufferCounter_) {
    lastBufferCounter_ = counter;
    lastDeliveryMs_ = nowMs;
    return;
  }
  if (nowMs - lastDeliveryMs_ >= CaptureSilenceLimitMs) {
    throw RunError("the recording device delivered no audio for " + std::to_string(CaptureSilenceLimitMs / 1000) +
                   " s; is it still connected, and does its sound server answer?");
  }
}

}  // namespace brevanto
