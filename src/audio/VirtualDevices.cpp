/*
 * Serves one virtual output and the inputs listed in a table, each input building its own signal
 * path per stream. Capture and playback streams at the standard wave format share one hub, created
 * with the longest delay any input kind needs, and are attached to it under its lock. Duplex runs
 * are first checked against the listed capabilities and the config, then built on the clock apart
 * from the hub. Every opened stream or run takes the next value of nextSeed_, so noise differs
 * between streams yet repeats when streams open in the same order.
 */
#include "audio/VirtualDevices.h"

#include <algorithm>
#include <iterator>

#include "audio/VirtualCable.h"
#include "audio/VirtualDuplex.h"
#include "audio/VirtualHub.h"
#include "audio/VirtualRoomMic.h"

namespace brevanto {

namespace {

// A virtual recording device: its name in the list, how far back it hears
// the output, and a new signal path for each stream opened on it.
struct InputKind {
  const char* Name;
  // Plain function pointers keep the table constexpr.
  int64_t (*LongestDelay)(const VirtualConfig&);
  std::unique_ptr<VirtualInput> (*Make)(const VirtualConfig&, unsigned seed);
};

// Adapts each input's constructor to the table's common factory signature.
template <typename Input>
std::unique_ptr<VirtualInput> Make(const VirtualConfig& config, unsigned seed) {
  return std::make_unique<Input>(config, seed);
}

// In the order of the list.
constexpr InputKind InputKinds[] = {
    {VirtualDeviceLayer::LoopbackName, VirtualCable::LongestDelay, Make<VirtualCable>},
    {VirtualDeviceLayer::RoomMicName, VirtualRoomMic::LongestDelay, Make<VirtualRoomMic>},
};
// Bounds the capture index in OpenCapture and OpenDuplex; index k opens the k-th entry of
// InputKinds.
constexpr int InputCount = static_cast<int>(std::size(InputKinds));

// The hub is built once, before any input is chosen, so it is given the greatest reach-back of all
// input kinds.
int64_t LongestDelay(const VirtualConfig& config) {
  int64_t longest = 0;
  for (const InputKind& kind : InputKinds) longest = std::max(longest, kind.LongestDelay(config));
  return longest;
}

// Measurement streams open at any standard rate and format, with all the
// configured channels; nothing converts.
DeviceCaps Listed(const char* name, const VirtualConfig& config) {
  DeviceCaps caps{name, Format44Stereo16};
  caps.Takes.Rates.assign(StandardRates.begin(), StandardRates.end());
  caps.Takes.Formats.assign(SampleFormats.begin(), SampleFormats.end());
  // A single channel count; OpenDuplex overwrites the asked count with this same value, so it is
  // the rate and sample format that can be refused.
  caps.Takes.Channels = {static_cast<int>(config.Channels)};
  return caps;
}

}  // namespace

VirtualDeviceLayer::VirtualDeviceLayer(Clock& clock, const VirtualConfig& config)
    : clock_(clock), config_(config), hub_(std::make_shared<VirtualHub>(clock, LongestDelay(config))) {}

VirtualDeviceLayer::~VirtualDeviceLayer() = default;

std::vector<DeviceCaps> VirtualDeviceLayer::CaptureDevices() {
  std::vector<DeviceCaps> devices;
  for (const InputKind& kind : InputKinds) devices.push_back(Listed(kind.Name, config_));
  return devices;
}

std::vector<DeviceCaps> VirtualDeviceLayer::PlaybackDevices() { return {Listed(OutputName, config_)}; }

OpenResult<CaptureStream> VirtualDeviceLayer::OpenCapture(int device, const WaveFormat& format) {
  // The same index order as CaptureDevices, so a listed position opens that device.
  if (device < 0 || device >= InputCount) return OpenFailure<CaptureStream>(DeviceBadId);
  if (format != StandardWaveFormat()) return OpenFailure<CaptureStream>(DeviceBadFormat);
  auto stream = std::make_unique<VirtualCapture>(hub_, InputKinds[device].Make(config_, nextSeed_++));
  // The stream joins the hub only while the lock is held.
  auto lock = hub_->LockAtNow();
  hub_->Attach(stream.get());
  OpenResult<CaptureStream> r;
  r.Device = std::move(stream);
  return r;
}

OpenResult<PlaybackStream> VirtualDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  if (device != 0) return OpenFailure<PlaybackStream>(DeviceBadId);
  if (format != StandardWaveFormat()) return OpenFailure<PlaybackStream>(DeviceBadFormat);
  auto stream = std::make_unique<VirtualPlayback>(hub_);
  auto lock = hub_->LockAtNow();
  // Attach refusing the stream is reported as DeviceBusy, and the unattached stream is discarded
  // after the lock is released.
  if (!hub_->Attach(stream.get())) {
    lock.unlock();
    stream.reset();  // never attached; its destructor detaches nothing
    return OpenFailure<PlaybackStream>(DeviceBusy);
  }
  OpenResult<PlaybackStream> r;
  r.Device = std::move(stream);
  return r;
}

OpenResult<DuplexRun> VirtualDeviceLayer::OpenDuplex(int playback, int capture, const DuplexPlan& plan) {
  // playback -1 opens a capture-only run; 0 is "Virtual Output", the only output.
  if (playback < -1 || playback > 0 || capture < 0 || capture >= InputCount) return OpenFailure<DuplexRun>(DeviceBadId);
  const auto refused = [](const std::string& text) {
    OpenResult<DuplexRun> r;
    r.Code = DeviceBadFormat;
    r.Text = text;
    return r;
  };
  const DeviceCaps input = Listed(InputKinds[capture].Name, config_);
  StreamFormat asked = plan.Format;
  asked.Channels = static_cast<int>(config_.Channels);
  // Checks run in order (output pair and format, input pair and format, then the config against
  // the plan), and the first refusal's text is returned with DeviceBadFormat.
  if (playback == 0) {
    const DeviceCaps output = Listed(OutputName, config_);
    if (auto why = PairRefusal(output.ProductName, output.Takes, plan.OutPair)) return refused(*why);
    if (auto why = FormatRefusal(output.ProductName, output.Takes, asked)) return refused(*why);
  }
  if (auto why = PairRefusal(input.ProductName, input.Takes, plan.InPair)) return refused(*why);
  if (auto why = FormatRefusal(input.ProductName, input.Takes, asked)) return refused(*why);
  if (auto why = VirtualDuplexRefusal(config_, plan)) return refused(*why);
  OpenResult<DuplexRun> r;
  // Index 0 is the cable and 1 the room mic, following InputKinds.
  r.Device = MakeVirtualDuplex(clock_, config_, capture == 0 ? VirtualDuplexInput::Cable : VirtualDuplexInput::RoomMic,
                               playback == 0, plan, nextSeed_++);
  return r;
}

// Both calls go through the hub's lock, like opening a stream.
void VirtualDeviceLayer::KeepPlayedFrames() {
  auto lock = hub_->LockAtNow();
  hub_->KeepPlayed();
}

std::vector<int16_t> VirtualDeviceLayer::PlayedFrames() {
  auto lock = hub_->LockAtNow();
  return hub_->KeptPlayed();
}

}  // namespace brevanto
