/*
 * Exercises WaveOut on a fake playback device. Opening queues two generated blocks cut from one
 * continuous sine. RefillPlayback regenerates only the blocks the device reports finished, in
 * queue order, and copies the last one into slot 1's analysis. Volume, refusal and close are
 * checked against what the fake recorded. SetUp lists devices once, so a test that changes
 * layer.Outputs must list again before it opens.
 */
#include "audio/WaveOut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "FakeDevices.h"
#include "engine/Defaults.h"

namespace brevanto::test {
namespace {

class WaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyEngineDefaults(s);
    layer.Outputs = {{"Speakers", Format44Stereo16}};
    out.ListPlaybackDevices();
  }

  std::unique_ptr<SignalState> state = std::make_unique<SignalState>();
  SignalState& s = *state;
  FakeLayer layer;
  ScriptedPrompter prompter;
  WaveOut out{layer, prompter};
};

TEST_F(WaveOutTest, OpeningQueuesBlocksZeroAndOneThatJoinWithoutAPhaseJump) {
  s.FreqL = 441;  // 44.1 cycles per block: block 1 starts at a tenth of a cycle
  s.FreqR = 1000;
  s.PhaseL = 2.5f;  // opening starts the sine at phase 0
  out.OpenPlaybackDevice(s, 0);
  ASSERT_TRUE(s.PlaybackOpen);
  EXPECT_EQ(out.BlockCounter(), 2u);
  // Playback user values start at 0, where capture's start at 1.
  EXPECT_EQ(layer.LastPlayback->WrittenUsers, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(layer.LastPlayback->Queue[0]->Data, s.GenBuffer.data());
  // Block 1 starts one block, 8820 samples, into the shared generator buffer.
  EXPECT_EQ(layer.LastPlayback->Queue[1]->Data, s.GenBuffer.data() + 8820);
  EXPECT_EQ(out.Devices().PlaybackDeviceName, "Speakers");
  // One continuous sine over both blocks.
  for (int i : {0, 1, 4409, 4410, 4411, 8819}) {
    const double t = i / 44100.0;
    EXPECT_NEAR(s.GenBuffer[2 * i], 32767 * std::sin(2 * std::numbers::pi * 441 * t), 2.0) << i;
    EXPECT_NEAR(s.GenBuffer[2 * i + 1], 32767 * std::sin(2 * std::numbers::pi * 1000 * t), 2.0) << i;
  }
}

TEST_F(WaveOutTest, OnlyFinishedHeadersAreRefilledZeroBeforeOne) {
  out.OpenPlaybackDevice(s, 0);
  FakePlayback& dev = *layer.LastPlayback;
  // Nothing has finished yet, so the tick leaves both blocks queued.
  EXPECT_EQ(RefillPlayback(s, {&out}).Count, 0);

  dev.FinishNext();
  dev.FinishNext();
  // The new frequency makes the regenerated block 0 differ from the one written at open.
  s.FreqL = 1000;
  const int16_t before = s.GenBuffer[2 * 100];
  const BlockList refilled = RefillPlayback(s, {&out});
  ASSERT_EQ(refilled.Count, 2);
  EXPECT_EQ(refilled.Index[0], 0);
  EXPECT_EQ(refilled.Index[1], 1);
  // The two refilled blocks got the next user values, 2 and 3.
  EXPECT_EQ(dev.WrittenUsers, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_NE(s.GenBuffer[2 * 100], before) << "block 0 was generated anew";
  EXPECT_EQ(s.AnalysisL[1][100], s.GenBuffer[8820 + 2 * 100]) << "the analysis holds the block queued last";
  EXPECT_NEAR(s.ToneAmpL[1], 32767, 2) << "its tone level was measured";

  // The next block the fake finishes is block 0, the first one queued in the last refill.
  dev.FinishNext();
  const BlockList one = RefillPlayback(s, {&out});
  ASSERT_EQ(one.Count, 1);
  EXPECT_EQ(one.Index[0], 0);
}

TEST_F(WaveOutTest, VolumeSetsBothChannelsAndReadsTheRightOne) {
  EXPECT_EQ(out.GetPlaybackVolume(s), 0) << "closed";
  out.SetPlaybackVolume(s, 1234);  // closed: nothing to set
  out.OpenPlaybackDevice(s, 0);
  FakePlayback& dev = *layer.LastPlayback;
  // Opening sets full volume.
  EXPECT_EQ(dev.Volume, 0xFFFFFFFFu);
  // The 0 to 65535 level is written into both 16-bit halves of the device value: 65535 gives
  // 0xFFFFFFFF and 0 gives 0.
  out.SetPlaybackVolume(s, 65535);
  EXPECT_EQ(dev.Volume, 0xFFFFFFFFu);
  out.SetPlaybackVolume(s, 0);
  EXPECT_EQ(dev.Volume, 0u);
  out.SetPlaybackVolume(s, 70000);
  EXPECT_EQ(dev.Volume, 0xFFFFFFFFu) << "out-of-range volumes are limited, not wrapped";
  dev.Volume = 0x1234ABCD;
  // Reading returns the upper half of the device value.
  EXPECT_EQ(out.GetPlaybackVolume(s), 0x1234);
}

TEST_F(WaveOutTest, RefusedOpenShowsOneMessageAndStaysClosed) {
  layer.Outputs.clear();
  out.ListPlaybackDevices();
  out.OpenPlaybackDevice(s, 0);  // no device at all: the user still hears why
  EXPECT_FALSE(s.PlaybackOpen);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  // Only the text is prompted, without the second message with the code that WaveIn shows.
  EXPECT_EQ(prompter.Messages[0], DeviceErrorText(DeviceBadId));
  EXPECT_EQ(out.LastResult(), DeviceBadId);
  EXPECT_EQ(RefillPlayback(s, {&out}).Count, 0);
  // Index 40 lies past the list and prompts once more.
  out.OpenPlaybackDevice(s, 40);
  EXPECT_EQ(prompter.Messages.size(), 2u);
}

TEST_F(WaveOutTest, CloseStopsTheDeviceAndTheTickNoLongerRefills) {
  out.OpenPlaybackDevice(s, 0);
  FakePlayback& dev = *layer.LastPlayback;
  dev.FinishNext();
  out.ClosePlaybackDevice(s);
  EXPECT_FALSE(s.PlaybackOpen);
  EXPECT_EQ(RefillPlayback(s, {&out}).Count, 0);
  // Closing drops the device object, so a refill has nothing to check.
  EXPECT_EQ(out.Device(), nullptr);
  out.ClosePlaybackDevice(s);  // twice is harmless
}

}  // namespace
}  // namespace brevanto::test
