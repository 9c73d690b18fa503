// Plays the generator into a private sound server's null sink through ALSA
// and captures the sink's monitor back: through the "pulse" device, with the
// PulseAudio daemon scripts/test.sh starts (it exports BREVANTO_PULSE_SINK
// and BREVANTO_PULSE_SOURCE), or through the device BREVANTO_LOOP_PCM names,
// whose server routes its default sink and source through the null sink
// ("pipewire", in tests/audio/pipewire-loop-test.sh). In CI a missing server
// is a failure, elsewhere the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FakeDevices.h"
#include "audio/AlsaDevices.h"
#include "audio/WaveIn.h"
#include "audio/WaveOut.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"
#include "engine/SignalFormat.h"
#include "engine/Ticker.h"

namespace brevanto::test {
namespace {

class BlockTimes final : public RecorderPort {
 public:
  int Captured = 0;
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override {
    if (block.Source == RecordSource::Capture) Times.push_back(std::chrono::steady_clock::now());
  }
  std::vector<std::chrono::steady_clock::time_point> Times;
};

double SecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

int IndexOfPcm(AlsaDeviceLayer& layer, bool capture, const std::string& pcm) {
  const auto entries = layer.Entries(capture);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Pcm == pcm) return static_cast<int>(i);
  }
  return -1;
}

// The loop's ALSA device, with the private server's sink and source made
// the defaults; empty when there is none (the caller then fails in CI and
// skips elsewhere).
std::string LoopPcm() {
  const char* loopPcm = std::getenv("BREVANTO_LOOP_PCM");
  if (loopPcm) return loopPcm;
  const char* sink = std::getenv("BREVANTO_PULSE_SINK");
  const char* source = std::getenv("BREVANTO_PULSE_SOURCE");
  if (!sink || !source) return {};
  setenv("PULSE_SINK", sink, 1);
  setenv("PULSE_SOURCE", source, 1);
  return "pulse";
}

#define REQUIRE_LOOP(pcm)                                                                          \
  const std::string pcm = LoopPcm();                                                               \
  if (pcm.empty()) {                                                                               \
    const char* ci = std::getenv("CI");                                                            \
    if (ci && std::string(ci) == "true") FAIL() << "CI needs the sound server of scripts/test.sh"; \
    GTEST_SKIP() << "no sound server: run through scripts/test.sh";                                \
  }

// Plays and captures for 10 s through the loop and checks that the tone
// comes back at the level played and that no block is lost. Untimed
// streams on a sound server take its long periods, and the tick slows to
// its slack period for them.
void CheckLoop(bool untimed) {
  REQUIRE_LOOP(pcm);

  SteadyClock clock;
  Engine engine(clock);
  AlsaDeviceLayer layer;
  if (untimed) layer.RequestBuffering(BufferRequest{.Timed = false});
  ScriptedPrompter prompter;
  WaveIn in(layer, prompter);
  WaveOut out(layer, prompter);
  BlockTimes blocks;
  const int output = IndexOfPcm(layer, false, pcm);
  const int input = IndexOfPcm(layer, true, pcm);
  ASSERT_GE(output, 0) << "ALSA lists no " << pcm << " playback device";
  ASSERT_GE(input, 0) << "ALSA lists no " << pcm << " capture device";
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    ApplyEngineDefaults(s);
    s.FreqL = 1000;
    s.FreqR = 3000;
    in.ListRecordingDevices();
    out.ListPlaybackDevices();
    ASSERT_GE(in.Devices().InCaps[input + 1].Formats, Format44Stereo16);
    out.OpenPlaybackDevice(s, output);
    in.OpenRecordingDevice(s, 2, input);
    ASSERT_TRUE(s.PlaybackOpen && s.RecDeviceOpen[2]) << (prompter.Messages.empty() ? "" : prompter.Messages[0]);
    s.Recording = s.RecSourceDev2 = true;
    engine.SetPorts({&out, &in, &blocks});
  }
  Ticker ticker(engine);
  ticker.Start();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  ticker.Stop();

  auto lock = engine.Lock();
  SignalState& s = engine.State();
  EXPECT_NEAR(s.ToneDbL[2], s.ToneDbL[1], 0.5);
  EXPECT_NEAR(s.ToneDbR[2], s.ToneDbR[1], 0.5);
  EXPECT_GT(s.ToneDbL[1], -1.0f) << "the generator played at full scale";
  // The server takes a second or two to start the monitor stream; from the
  // first block on, one block arrives per 100 ms and none is dropped.
  const auto& times = blocks.Times;
  ASSERT_GE(times.size(), 50u);
  const double span = SecondsBetween(times.front(), times.back());
  EXPECT_NEAR(span, 0.1 * static_cast<double>(times.size() - 1), 0.3);
  double longestGap = 0;
  for (size_t i = 1; i < times.size(); ++i) longestGap = std::max(longestGap, SecondsBetween(times[i - 1], times[i]));
  // A tick may come late on a loaded machine and find two blocks; a
  // longer gap would mean the device waited for a buffer.
  EXPECT_LT(longestGap, 0.35);
  EXPECT_EQ(in.Overruns(2), 0u);
  EXPECT_EQ(out.Underruns(), 0u);
  if (untimed) {
    EXPECT_GT(ticker.SlackTickCount(), 50) << "untimed streams on a sound server leave the tick slack";
  } else {
    EXPECT_EQ(ticker.SlackTickCount(), 0) << "timed streams keep the 20 ms tick";
  }
  std::printf(
      "%s loop%s: %zu capture blocks over %.2f s, tone %.2f/%.2f dB vs played %.2f/%.2f dB, "
      "longest tick %lld us, %lld ticks (%lld slack)\n",
      pcm.c_str(), untimed ? " (untimed)" : "", times.size(), span, s.ToneDbL[2], s.ToneDbR[2], s.ToneDbL[1],
      s.ToneDbR[1], ticker.LongestTickMicros(), ticker.TickCount(), ticker.SlackTickCount());
  in.CloseRecordingDevice(s, 2);
  out.ClosePlaybackDevice(s);
}

TEST(AlsaLoop, ToneComesBackFromTheNullSinkMonitorWithoutLosingBlocks) { CheckLoop(false); }

TEST(AlsaLoop, UntimedStreamsOnSlackTicksLoseNoBlock) { CheckLoop(true); }

// A capture buffer handed back late, while the PCM can still hold what was
// recorded meanwhile, loses nothing: the audio waits there instead of being
// read away. Both buffers are full after 200 ms; they come back 150 ms
// later, within the 300 ms the untimed stream's PCM holds.
TEST(AlsaLoop, CaptureWaitsInThePcmForABufferHandedBackLate) {
  REQUIRE_LOOP(pcm);
  AlsaDeviceLayer layer;
  layer.RequestBuffering(BufferRequest{.Timed = false});
  const int input = IndexOfPcm(layer, true, pcm);
  ASSERT_GE(input, 0);
  layer.CaptureDevices();
  OpenResult<CaptureStream> opened = layer.OpenCapture(input, StandardWaveFormat());
  ASSERT_TRUE(opened.Device) << opened.Text;
  CaptureStream& stream = *opened.Device;
  std::vector<int16_t> data(2 * BlockSamplesConst);
  WaveHeader headers[2];
  auto queue = [&](int b) {
    headers[b].Data = data.data() + b * BlockSamplesConst;
    headers[b].BufferLength = BlockSamplesConst * 2;
    headers[b].BytesRecorded.store(0);
    headers[b].Flags.store(0);
    stream.AddBuffer(headers[b]);
  };
  auto waitDone = [&](int b) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!headers[b].IsDone() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return headers[b].IsDone();
  };
  queue(0);
  queue(1);
  stream.Start();
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(waitDone(0) && waitDone(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    queue(0);
    queue(1);
  }
  ASSERT_TRUE(waitDone(0) && waitDone(1));
  EXPECT_EQ(stream.Overruns(), 0u);
  EXPECT_EQ(headers[0].Started(), -1) << "an untimed stream tells no times";
  stream.Reset();
}

}  // namespace
}  // namespace brevanto::test
