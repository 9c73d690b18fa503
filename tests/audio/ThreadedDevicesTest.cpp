// The real 20 ms ticker moving audio through the virtual devices while the
// UI thread opens, closes and lists devices under the engine lock; run under
// ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeDevices.h"
#include "audio/VirtualDevices.h"
#include "audio/WaveIn.h"
#include "audio/WaveOut.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"
#include "engine/Ticker.h"

namespace brevanto::test {
namespace {

class BlockCounter final : public RecorderPort {
 public:
  int Captured = 0;
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override {
    if (block.Source == RecordSource::Capture) ++Captured;
  }
};

TEST(ThreadedVirtualDevices, TickerRunsWhileTheOtherThreadOpensAndClosesDevices) {
  SteadyClock clock;
  Engine engine(clock);
  VirtualDeviceLayer layer(clock, VirtualConfig{});
  ScriptedPrompter prompter;
  WaveIn in(layer, prompter);
  WaveOut out(layer, prompter);
  BlockCounter counter;
  {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    ApplyEngineDefaults(s);
    s.FreqL = s.FreqR = 1000;
    s.Recording = s.RecSourceDev2 = true;
    in.ListRecordingDevices();
    out.ListPlaybackDevices();
    out.OpenPlaybackDevice(s, 0);
    in.OpenRecordingDevice(s, 2, 0);
    engine.SetPorts({&out, &in, &counter});
  }
  Ticker ticker(engine);
  ticker.Start();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 1; std::chrono::steady_clock::now() < end; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    in.ListRecordingDevices();
    out.SetPlaybackVolume(s, 40000 + round);
    // Reopen now and then, but not so often that no buffer can fill.
    if (round % 8 == 0) {
      in.CloseRecordingDevice(s, 2);
      in.OpenRecordingDevice(s, 2, round % 16 == 0 ? 0 : 1);
    }
    if (round % 12 == 0) {
      out.ClosePlaybackDevice(s);
      out.OpenPlaybackDevice(s, 0);
    }
  }
  ticker.Stop();
  auto lock = engine.Lock();
  EXPECT_GT(counter.Captured, 0);
  EXPECT_TRUE(prompter.Messages.empty());
  in.CloseRecordingDevice(engine.State(), 2);
  out.ClosePlaybackDevice(engine.State());
}

}  // namespace
}  // namespace brevanto::test
