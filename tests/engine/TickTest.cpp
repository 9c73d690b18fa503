#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Blocks.h"
#include "engine/LoopMarker.h"
#include "engine/Tick.h"

namespace brevanto {
namespace {

using test::DefaultState;
using Log = std::vector<std::string>;

BlockList Blocks(std::initializer_list<int> indices) {
  BlockList list;
  for (int b : indices) list.Add(b);
  return list;
}

// Stand-ins for the devices and the recorder that write what they are
// asked into one shared log. The devices only move samples, as real ones do:
// the tick generates, analyses and records.
class FakePlayback : public PlaybackPort {
 public:
  FakePlayback(Log& log, BlockList finished) : log_(log), finished_(finished) {}
  BlockList FinishedPlaybackBlocks(const DeviceState&) override {
    log_.push_back("refill");
    return finished_;
  }
  void WritePlaybackBlock(GeneratorState&, int) override {}

 private:
  Log& log_;
  BlockList finished_;
};

class FakeCapture : public CapturePort {
 public:
  FakeCapture(Log& log, BlockList full1, BlockList full2) : log_(log), full_{{}, full1, full2} {}
  BlockList FullCaptureBuffers(const DeviceState&, int slot) override {
    log_.push_back("check " + std::to_string(slot));
    return full_[slot];
  }
  void QueueCaptureBuffer(DeviceState&, int, int) override {}

 private:
  Log& log_;
  BlockList full_[3];
};

class FakeRecorder : public RecorderPort {
 public:
  explicit FakeRecorder(Log& log) : log_(log) {}
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override {
    log_.push_back(std::string(block.Source == RecordSource::Generator ? "gen" : "cap") + " " +
                   std::to_string(block.Slot) + " " + std::to_string(block.Index));
  }

 private:
  Log& log_;
};

TEST(Tick, WithoutPlaybackGeneratesEveryFifthTick) {
  auto s = DefaultState();
  s->FreqL = 441;
  std::vector<int> changedAt;
  for (int tick = 0; tick < 16; ++tick) {
    const Block before = s->AnalysisL[1];
    TickProc(*s, {});
    if (s->AnalysisL[1] != before) changedAt.push_back(tick);
  }
  EXPECT_EQ(changedAt, (std::vector<int>{0, 5, 10, 15}));
  EXPECT_EQ(s->TickPhase, 1);
  EXPECT_GT(s->ToneAmpL[1], 30000);  // analysed right after it was made
}

TEST(Tick, GeneratesOnTheFirstTickAfterThePhaseIsReset) {
  auto s = DefaultState();
  s->FreqL = 441;
  TickProc(*s, {});
  TickProc(*s, {});
  const float phase = s->PhaseL;
  s->TickPhase = 0;  // as when a recording starts
  TickProc(*s, {});
  EXPECT_NE(s->PhaseL, phase);
}

// A slack tick stands for a whole block: without a playback device it
// makes the generator's block wherever the count of periods stood, and the
// period ticks after it make the next one a block later.
TEST(Tick, ASlackTickMakesTheGeneratorsBlockWhateverTheCount) {
  auto s = DefaultState();
  s->FreqL = 441;
  const std::vector<TickSpan> spans = {TickSpan::Period, TickSpan::Period, TickSpan::WholeBlock, TickSpan::WholeBlock,
                                       TickSpan::Period, TickSpan::Period, TickSpan::Period,     TickSpan::Period,
                                       TickSpan::Period, TickSpan::Period};
  std::vector<int> changedAt;
  for (size_t tick = 0; tick < spans.size(); ++tick) {
    const Block before = s->AnalysisL[1];
    TickProc(*s, {}, spans[tick]);
    if (s->AnalysisL[1] != before) changedAt.push_back(static_cast<int>(tick));
  }
  EXPECT_EQ(changedAt, (std::vector<int>{0, 2, 3, 8}));
}

TEST(Tick, NothingIsGeneratedBeforeTheGeneratorIsOn) {
  auto s = std::make_unique<SignalState>();
  for (int tick = 0; tick < 10; ++tick) TickProc(*s, {});
  EXPECT_EQ(s->AnalysisL[1], Block{});
  EXPECT_EQ(s->ToneDbL[1], 0);
}

struct OrderCase {
  const char* Name;
  bool PlaybackOpen, Rec1Open, Rec2Open;
  bool Recording, FromGenerator, FromDev1, FromDev2;
  Log Expected;
};

TEST(Tick, RunsItsStepsInOrder) {
  const OrderCase cases[] = {
      {"all open, recording all",
       true,
       true,
       true,
       true,
       true,
       true,
       true,
       {"refill", "gen 1 0", "gen 1 1", "check 1", "cap 1 0", "check 2", "cap 2 1", "cap 2 0"}},
      {"recording the second device",
       true,
       true,
       true,
       true,
       false,
       false,
       true,
       {"refill", "check 1", "check 2", "cap 2 1", "cap 2 0"}},
      {"sources chosen but not recording", true, true, true, false, true, true, true, {"refill", "check 1", "check 2"}},
      {"devices closed: display block recorded", false, false, false, true, true, true, true, {"gen 1 0"}},
  };
  for (const OrderCase& c : cases) {
    auto s = DefaultState();
    s->PlaybackOpen = c.PlaybackOpen;
    s->RecDeviceOpen[1] = c.Rec1Open;
    s->RecDeviceOpen[2] = c.Rec2Open;
    s->Recording = c.Recording;
    s->RecSourceGenerator = c.FromGenerator;
    s->RecSourceDev1 = c.FromDev1;
    s->RecSourceDev2 = c.FromDev2;
    Log log;
    FakePlayback playback(log, Blocks({0, 1}));
    FakeCapture capture(log, Blocks({0}), Blocks({1, 0}));  // buffer 1 was filled first
    FakeRecorder recorder(log);
    TickProc(*s, {&playback, &capture, &recorder});
    EXPECT_EQ(log, c.Expected) << c.Name;
  }
}

TEST(Tick, BothFullCaptureBuffersLeaveTheNewerBlockAnalysed) {
  auto s = DefaultState();
  s->RecDeviceOpen[2] = true;
  s->FreqL = 0;  // the tone level is then twice the block's mean
  for (int i = 0; i < BlockSamplesConst; ++i) {
    s->CaptureBuffers[2][i] = 1000;                      // buffer 0, the newer
    s->CaptureBuffers[2][BlockSamplesConst + i] = 2000;  // buffer 1, the older
  }
  Log log;
  FakeCapture capture(log, {}, Blocks({1, 0}));
  TickProc(*s, {nullptr, &capture, nullptr});
  EXPECT_EQ(s->AnalysisL[2][0], 1000);
  EXPECT_FLOAT_EQ(s->SpecL[2][0], 2000);
  EXPECT_NEAR(s->ToneAmpL[2], 2000, 0.5f);  // single-precision sums drift a little
}

// A device that had no buffer left (the tick came late) starts filling a
// buffer the moment it gets it back.
class EagerCapture : public CapturePort {
 public:
  BlockList FullCaptureBuffers(const DeviceState&, int) override { return Blocks({1, 0}); }
  void QueueCaptureBuffer(DeviceState& d, int slot, int b) override {
    std::fill_n(CaptureBuffer(d, slot, b), BlockSamplesConst, int16_t{-1});
  }
};

class FirstSamples : public RecorderPort {
 public:
  void AppendRecordBlock(RecorderFlags&, const RecordedBlock& block) override { Recorded.push_back(block.Samples[0]); }
  std::vector<int16_t> Recorded;
};

TEST(Tick, ACaptureBufferIsRecordedBeforeItGoesBackToTheDevice) {
  auto s = DefaultState();
  s->RecDeviceOpen[2] = s->Recording = s->RecSourceDev2 = true;
  std::fill_n(CaptureBuffer(*s, 2, 0), BlockSamplesConst, int16_t{1000});
  std::fill_n(CaptureBuffer(*s, 2, 1), BlockSamplesConst, int16_t{2000});
  EagerCapture capture;
  FirstSamples recorder;
  TickProc(*s, {nullptr, &capture, &recorder});
  EXPECT_EQ(recorder.Recorded, (std::vector<int16_t>{2000, 1000}));
}

// A tone change planned on the playback count is made on the block
// planned, however early it was planned; a playback device that opens
// again (its count starts over) drops it.
TEST(Tick, PlannedToneStartsOnTheBlockPlanned) {
  auto s = DefaultState();
  s->PlaybackOpen = true;
  s->FreqL = s->FreqR = 1000;
  s->Loop.PlaybackBlocks = 10;
  PlanTone(s->Loop, 12, 2000);
  Log log;
  FakePlayback playback(log, Blocks({0}));
  std::vector<float> generated;
  for (int block = 10; block < 14; ++block) {
    RefillPlayback(*s, {&playback, nullptr, nullptr});
    generated.push_back(s->FreqR);
  }
  EXPECT_EQ(generated, (std::vector<float>{1000, 1000, 2000, 2000}));
  EXPECT_EQ(s->Loop.PlannedBlock, -1);

  PlanTone(s->Loop, 20, 3000);
  RestartPlaybackCount(s->Loop);
  EXPECT_EQ(s->Loop.PlannedBlock, -1);
}

// The ticker may slow to its slack period only while every open device
// says it can wait that long and the generator does not count on ticks.
TEST(Tick, MayWaitOnlyWhileEveryOpenDeviceHasSlack) {
  class SlackPlayback : public PlaybackPort {
   public:
    explicit SlackPlayback(bool slack) : slack_(slack) {}
    BlockList FinishedPlaybackBlocks(const DeviceState&) override { return {}; }
    void WritePlaybackBlock(GeneratorState&, int) override {}
    bool HasTickSlack() const override { return slack_; }

   private:
    bool slack_;
  };
  class SlackCapture : public CapturePort {
   public:
    SlackCapture(bool slack1, bool slack2) : slack_{false, slack1, slack2} {}
    BlockList FullCaptureBuffers(const DeviceState&, int) override { return {}; }
    void QueueCaptureBuffer(DeviceState&, int, int) override {}
    bool HasTickSlack(int slot) const override { return slack_[slot]; }

   private:
    bool slack_[3];
  };
  struct Case {
    const char* name;
    bool generator, playbackOpen, playbackSlack, rec1Open, rec1Slack, rec2Open, rec2Slack;
    bool mayWait;
  };
  const Case cases[] = {
      {"nothing open", false, false, false, false, false, false, false, false},
      {"playback and capture with slack", true, true, true, false, false, true, true, true},
      {"a capture slot without slack", true, true, true, true, false, true, true, false},
      {"playback without slack", true, true, false, false, false, true, true, false},
      {"generator on without playback", true, false, false, false, false, true, true, true},
      {"generator on, capture without slack", true, false, false, false, false, true, false, false},
      {"generator off, capture alone", false, false, false, true, true, false, false, true},
      {"slack reported by closed devices only", false, false, true, false, true, false, true, false},
  };
  for (const Case& c : cases) {
    auto s = DefaultState();
    s->GeneratorOn = c.generator;
    s->PlaybackOpen = c.playbackOpen;
    s->RecDeviceOpen[1] = c.rec1Open;
    s->RecDeviceOpen[2] = c.rec2Open;
    SlackPlayback playback(c.playbackSlack);
    SlackCapture capture(c.rec1Slack, c.rec2Slack);
    EXPECT_EQ(TickMayWait(*s, {&playback, &capture, nullptr}), c.mayWait) << c.name;
  }
  auto s = DefaultState();
  s->GeneratorOn = false;
  s->RecDeviceOpen[2] = true;
  EXPECT_FALSE(TickMayWait(*s, {nullptr, nullptr, nullptr})) << "no port to ask";
}

}  // namespace
}  // namespace brevanto
