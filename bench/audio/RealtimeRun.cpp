// A real-time run of the engine on the virtual devices: the 20 ms ticker on
// the steady clock plays the generator into "Virtual Output" and captures it
// back from "Virtual Loopback" for a number of seconds, then reports the
// capture blocks received against those the device time called for, the
// playback underruns, the capture overruns and the longest tick. Exits 1
// when a block went missing or the output ran dry. scripts/realtime-run.sh
// runs it for 60 s beside a busy loop on the other core.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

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
  void AppendRecordBlock(SignalState&, RecordSource source, int, int) override {
    if (source == RecordSource::Capture) ++Blocks;
  }
};

int64_t DeviceFrames(const Clock& clock) { return clock.NowMicros() * SampleRateHz / 1000000; }

int Run(int seconds) {
  const char* env = std::getenv("BREVANTO_VIRTUAL");
  SteadyClock clock;
  Engine engine(clock);
  VirtualDeviceLayer layer(clock, ParseVirtualConfig(env ? env : ""));
  StderrPrompter prompter;
  WaveIn in(layer, prompter);
  WaveOut out(layer, prompter);
  CaptureCounter counter;
  int64_t openFrame = 0;
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    ApplyEngineDefaults(s);
    s.FreqL = 1000;
    s.FreqR = 1000;
    s.Recording = s.RecSourceDev2 = true;  // the counter stands in for the recorder
    in.ListRecordingDevices(s);
    out.ListPlaybackDevices(s);
    out.OpenPlaybackDevice(s, 0);
    openFrame = DeviceFrames(clock);
    in.OpenRecordingDevice(s, 2, 0);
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
  const long long expected = (DeviceFrames(clock) - openFrame) / BlockFramesConst;
  const unsigned underruns = out.Underruns(), overruns = in.Overruns(2);
  std::printf("seconds:              %d\n", seconds);
  std::printf("capture blocks:       %lld received, %lld expected\n", counter.Blocks, expected);
  std::printf("playback underruns:   %u\n", underruns);
  std::printf("capture overruns:     %u\n", overruns);
  std::printf("longest tick:         %lld us\n", ticker.LongestTickMicros());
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
    std::fprintf(stderr, "usage: %s [seconds > 0]\n", argv[0]);
    return 2;
  }
  try {
    return brevanto::Run(seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
