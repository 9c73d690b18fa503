#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/Blocks.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"
#include "engine/Ticker.h"

namespace brevanto {
namespace {

// Fills a capture buffer of slot 2 on every tick with what the generator
// made, as a loopback recording device that is never late would.
class EveryTickCapture : public CapturePort {
 public:
  explicit EveryTickCapture(SignalState& s) : s_(s) {}
  BlockList FullCaptureBuffers(const DeviceState&, int slot) override {
    BlockList full;
    if (slot != 2) return full;
    const int b = calls_++ % 2;
    std::copy_n(GeneratorBlock(s_, 0), BlockSamplesConst, CaptureBuffer(s_, 2, b));
    full.Add(b);
    return full;
  }
  void QueueCaptureBuffer(DeviceState&, int, int) override {}
  int Calls() const { return calls_; }

 private:
  SignalState& s_;
  int calls_ = 0;
};

// What the refresh copies of a slot under the lock.
struct SlotCopy {
  Block Wave{};
  SpectrumRow Spectrum{};
};

// The UI thread's side: settings, averaging and snapshots, always under the
// engine lock, while the real ticker runs.
void PlayWithTheEngine(Engine& engine, int round, SlotCopy& copy) {
  auto lock = engine.Lock();
  SignalState& s = engine.State();
  s.FreqL = static_cast<float>(100 + round % 2000);
  s.FreqR = static_cast<float>(20000 - round % 2000);
  constexpr GeneratorMode modes[] = {GeneratorMode::Sine, GeneratorMode::Noise, GeneratorMode::Pulses};
  SetGeneratorMode(s, modes[round % 3]);
  if (round % 50 == 0) StartAveraging(s);
  if (round % 50 == 40) StopAveraging(s);
  for (int slot = 1; slot <= 2; ++slot) {
    copy.Wave = s.AnalysisL[slot];
    copy.Spectrum = s.SpecL[slot];
  }
  MeasurePulseDelay(s.AnalysisL[2], s.AnalysisR[2]);
}

TEST(ThreadedEngine, TickerAndUiShareTheStateUnderTheLock) {
  SteadyClock clock;
  Engine engine(clock);
  EveryTickCapture capture(engine.State());
  {
    auto lock = engine.Lock();
    ApplyEngineDefaults(engine.State());
    engine.State().RecDeviceOpen[2] = true;
  }
  engine.SetPorts({nullptr, &capture, nullptr});
  Ticker ticker(engine);
  ticker.Start();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int round = 0;
  auto copy = std::make_unique<SlotCopy>();
  while (std::chrono::steady_clock::now() < end) {
    PlayWithTheEngine(engine, round++, *copy);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  ticker.Stop();
  EXPECT_GT(capture.Calls(), 50);
  EXPECT_GT(round, 100);
  EXPECT_GT(copy->Spectrum[0] + engine.State().AvgCount, 0);
}

// A recording device whose slack for slow ticks the test switches.
class SwitchedSlackCapture : public CapturePort {
 public:
  BlockList FullCaptureBuffers(const DeviceState&, int) override { return {}; }
  void QueueCaptureBuffer(DeviceState&, int, int) override {}
  bool HasTickSlack(int) const override { return slack.load(); }
  std::atomic<bool> slack{true};
};

// While the only open device has slack the ticker ticks every 100 ms, not
// every 20 ms; once it has none, the 20 ms ticks come back. The counts are
// bounds a loaded machine keeps: the slack ticks can not come more often,
// and the period's ticks come at least twice as often.
TEST(ThreadedEngine, TickerSlowsOnlyWhileTheDevicesHaveSlack) {
  SteadyClock clock;
  Engine engine(clock);
  SwitchedSlackCapture capture;
  {
    auto lock = engine.Lock();
    ApplyEngineDefaults(engine.State());
    engine.State().GeneratorOn = false;
    engine.State().RecDeviceOpen[2] = true;
  }
  engine.SetPorts({nullptr, &capture, nullptr});
  Ticker ticker(engine);
  ticker.Start();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long long slow = ticker.TickCount();
  capture.slack = false;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long long fast = ticker.TickCount() - slow;
  ticker.Stop();
  EXPECT_LE(slow, 1 + 1000 / Ticker::SlackPeriod.count() + 1);
  EXPECT_GE(ticker.SlackTickCount(), 1);
  EXPECT_GE(fast, 20) << "the 20 ms ticks did not come back";
}

}  // namespace
}  // namespace brevanto
