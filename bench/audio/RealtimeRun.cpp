// A real-time run of the engine: the 20 ms ticker on the steady clock plays
// the generator on a playback device and captures it back from a recording
// device for a number of seconds, then reports the capture blocks received
// against those expected, the playback underruns, the capture overruns, the
// longest tick, how late the latest tick started and the largest gap between
// two tick starts. Exits 1 when a block went missing or the output ran dry.
//
//   audio_realtime_run [SECONDS [PCM [untimed]]]
//
// Without PCM it runs on the virtual devices ("Virtual Output" into
// "Virtual Loopback"), where the device time says how many blocks were due.
// With PCM it runs on the ALSA devices of that name (e.g. "pulse" on a sound
// server's null-sink loop); a sound server takes a moment to start its
// capture, so there the blocks are counted from the first one received.
// "untimed" opens the streams as the main window's display and the sweep
// do (a sound server's device then takes its longer periods).
// scripts/realtime-run.sh runs it beside a busy loop on the other core.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "audio/AlsaDevices.h"
#include "audio/VirtualDevices.h"
#include "audio/WaveIn.h"
#include "audio/WaveOut.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"
#include "engine/Ticker.h"

namespace brevanto {
namespace {

class StderrPrompter final : public Prompter {
 public:
  void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  bool Confirm(const std::string&) override { return false; }
};

class CaptureCounter final : public RecorderPort {
 public:
  long long Blocks = 0;
  int64_t FirstMicros = 0, LastMicros = 0;
  explicit CaptureCounter(const Clock& clock) : clock_(clock) {}
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override {
    if (block.Source != RecordSource::Capture) return;
    LastMicros = clock_.NowMicros();
    if (Blocks++ == 0) FirstMicros = LastMicros;
  }

 private:
  const Clock& clock_;
};

int64_t DeviceFrames(const Clock& clock) { return clock.NowMicros() * SampleRateHz / 1000000; }

// The index of the ALSA device named `pcm`, or -1.
int IndexOf(AlsaDeviceLayer& layer, bool capture, const std::string& pcm) {
  const std::vector<AlsaDeviceEntry> entries = layer.Entries(capture);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Pcm == pcm) return static_cast<int>(i);
  }
  return -1;
}

int Run(int seconds, const std::string& pcm, bool untimed) {
  const char* env = std::getenv("BREVANTO_VIRTUAL");
  SteadyClock clock;
  Engine engine(clock);
  std::unique_ptr<DeviceLayer> layer;
  int output = 0, input = 0;
  if (pcm.empty()) {
    layer = std::make_unique<VirtualDeviceLayer>(clock, ParseVirtualConfig(env ? env : ""));
  } else {
    auto alsa = std::make_unique<AlsaDeviceLayer>();
    output = IndexOf(*alsa, false, pcm);
    input = IndexOf(*alsa, true, pcm);
    if (output < 0 || input < 0) {
      std::fprintf(stderr, "ALSA lists no playback and capture device '%s'\n", pcm.c_str());
      return 2;
    }
    layer = std::move(alsa);
  }
  if (untimed) layer->RequestBuffering(BufferRequest{.Timed = false});
  StderrPrompter prompter;
  WaveIn in(*layer, prompter);
  WaveOut out(*layer, prompter);
  CaptureCounter counter(clock);
  int64_t openFrame = 0;
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    ApplyEngineDefaults(s);
    s.FreqL = 1000;
    s.FreqR = 1000;
    s.Recording = s.RecSourceDev2 = true;  // the counter stands in for the recorder
    in.ListRecordingDevices();
    out.ListPlaybackDevices();
    out.OpenPlaybackDevice(s, output);
    openFrame = DeviceFrames(clock);
    in.OpenRecordingDevice(s, 2, input);
    if (!s.PlaybackOpen || !s.RecDeviceOpen[2]) return 2;
    engine.SetPorts({&out, &in, &counter});
  }
  Ticker ticker(engine);
  ticker.Start();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  ticker.Stop();

  auto lock = engine.Lock();
  SignalState& s = engine.State();
  TickProc(s, engine.Ports());  // collect whatever the device finished since the last tick
  const long long expected =
      pcm.empty() ? (DeviceFrames(clock) - openFrame) / BlockFramesConst
                  : (counter.LastMicros - counter.FirstMicros + 50000) / 100000 + (counter.Blocks > 0 ? 1 : 0);
  const unsigned underruns = out.Underruns(), overruns = in.Overruns(2);
  std::printf("devices:              %s%s\n", pcm.empty() ? "virtual" : ("ALSA '" + pcm + "'").c_str(),
              untimed ? ", untimed streams" : "");
  std::printf("seconds:              %d\n", seconds);
  std::printf("capture blocks:       %lld received, %lld expected\n", counter.Blocks, expected);
  std::printf("playback underruns:   %u\n", underruns);
  std::printf("capture overruns:     %u\n", overruns);
  std::printf("longest tick:         %lld us\n", ticker.LongestTickMicros());
  std::printf("latest tick start:    %lld us after its deadline\n", ticker.LatestStartMicros());
  std::printf("largest tick gap:     %lld us between two starts (period 20000 us, %lld us with slack)\n",
              ticker.LargestGapMicros(), static_cast<long long>(Ticker::SlackPeriod.count()) * 1000);
  std::printf("ticks:                %lld, %lld of them with slack\n", ticker.TickCount(), ticker.SlackTickCount());
  std::printf("loopback tone level:  %.2f dB (generator %.2f dB)\n", s.ToneDbL[2], s.ToneDbL[1]);
  in.CloseRecordingDevice(s, 2);
  out.ClosePlaybackDevice(s);
  return counter.Blocks == expected && underruns == 0 && overruns == 0 ? 0 : 1;
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds > 0 [PCM [untimed]]]\n", argv[0]);
    return 2;
  }
  try {
    return brevanto::Run(seconds, argc > 2 ? argv[2] : "", argc > 3 && std::string(argv[3]) == "untimed");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
