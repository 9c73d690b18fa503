#pragma once
// The real tick on a simulated clock with the virtual devices: a recorder
// port that keeps every block the tick hands it gives the played and the
// captured streams, in order, so tests can compare them sample by sample.

#include <memory>
#include <vector>

#include "FakeDevices.h"
#include "audio/VirtualDevices.h"
#include "audio/WaveIn.h"
#include "audio/WaveOut.h"
#include "engine/Defaults.h"
#include "engine/Engine.h"

namespace brevanto::test {

class StreamCollector final : public RecorderPort {
 public:
  std::vector<int16_t> Played, Captured;
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override {
    if (block.Source == RecordSource::Generator) {
      Append(Played, block.Samples);
    } else if (block.Slot == 2) {
      Append(Captured, block.Samples);
    }
  }
  static void Append(std::vector<int16_t>& to, const int16_t* block) {
    to.insert(to.end(), block, block + BlockSamplesConst);
  }
};

class VirtualDevicesFixture {
 public:
  explicit VirtualDevicesFixture(const std::string& config)
      : layer(clock, ParseVirtualConfig(config)), in(layer, prompter), out(layer, prompter) {
    auto lock = engine.Lock();
    SignalState& s = engine.State();
    ApplyEngineDefaults(s);
    in.ListRecordingDevices();
    out.ListPlaybackDevices();
    engine.SetPorts({&out, &in, &collector});
  }
  ~VirtualDevicesFixture() {
    SignalState& s = engine.State();
    in.CloseRecordingDevice(s, 2);
    out.ClosePlaybackDevice(s);
  }

  SignalState& State() { return engine.State(); }

  // Opens the output and then `input` in slot 2 at the same instant, and
  // records every block from then on. The two blocks queued by the open are
  // not handed to the recorder by the tick, so they are kept here.
  void OpenBoth(int input) {
    SignalState& s = State();
    out.OpenPlaybackDevice(s, 0);
    StreamCollector::Append(collector.Played, s.GenBuffer.data());
    StreamCollector::Append(collector.Played, s.GenBuffer.data() + BlockSamplesConst);
    in.OpenRecordingDevice(s, 2, input);
    s.Recording = s.RecSourceGenerator = s.RecSourceDev2 = true;
  }

  void RunMillis(int ms) {
    for (int t = 0; t < ms; t += 20) {
      clock.AdvanceMillis(20);
      engine.Tick();
    }
  }

  SimClock clock;
  Engine engine{clock};
  VirtualDeviceLayer layer;
  ScriptedPrompter prompter;
  WaveIn in;
  WaveOut out;
  StreamCollector collector;
};

}  // namespace brevanto::test
