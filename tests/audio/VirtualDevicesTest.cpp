/*
 * Runs the real tick on a simulated clock through the virtual output and its two inputs, using the
 * fixture. The tests check the device list, a minute of sample-exact loopback after the latency,
 * tone levels that match CableMagnitude, per-channel output volume, pulse spacing from the room
 * geometry, and how gaps are counted. The last test opens streams on the layer directly to see
 * busy, format and id refusals.
 */
#include "audio/VirtualDevices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "VirtualDevicesFixture.h"
#include "audio/VirtualHub.h"
#include "engine/Measurements.h"

namespace brevanto::test {
namespace {

// Input numbers given to OpenBoth count from 0, while the listed InCaps start at 1.
constexpr int Loopback = 0, RoomMic = 1;
// A cable that passes samples unchanged, so streams compare exactly.
constexpr const char* ExactCable = "gain_db=0,hp_hz=0,lp_hz=0,noise_db=-200,latency_ms=10";

TEST(VirtualDevices, ListTheOutputAndBothInputsInOrder) {
  VirtualDevicesFixture fixture("");
  const RecordingDevices& in = fixture.in.Devices();
  const PlaybackDevices& out = fixture.out.Devices();
  EXPECT_EQ(in.InDeviceCount, 2);
  EXPECT_EQ(in.InCaps[1].ProductName, "Virtual Loopback");
  EXPECT_EQ(in.InCaps[2].ProductName, "Virtual Room Mic");
  EXPECT_EQ(out.OutDeviceCount, 1);
  EXPECT_EQ(out.OutCaps[1].ProductName, "Virtual Output");
  EXPECT_EQ(out.OutCaps[1].Formats, Format44Stereo16);
}

TEST(VirtualDevices, LoopbackReturnsEveryPlayedSampleAfterTheLatencyForAMinute) {
  VirtualDevicesFixture fixture(ExactCable);
  SignalState& s = fixture.State();
  SetGeneratorMode(s, GeneratorMode::Noise);  // no period, so a lost or repeated block cannot hide
  fixture.OpenBoth(Loopback);
  fixture.RunMillis(60000);

  const std::vector<int16_t>& played = fixture.collector.Played;
  const std::vector<int16_t>& captured = fixture.collector.Captured;
  // The captured stream starts with this much silence before the first played sample comes back.
  const size_t latency = 2 * 441;  // 10 ms of interleaved values
  // The bounds allow 599 or 600 blocks of capture over the 60 s.
  ASSERT_GE(captured.size(), 599u * BlockSamplesConst);
  ASSERT_LE(captured.size(), 600u * BlockSamplesConst);
  // Playback runs ahead, because the output's two opening blocks were recorded before capture
  // began.
  ASSERT_GE(played.size(), captured.size());
  for (size_t i = 0; i < latency; ++i) ASSERT_EQ(captured[i], 0) << i;
  size_t mismatches = 0;
  // Captured value i must equal played value i - 882.
  for (size_t i = latency; i < captured.size(); ++i) mismatches += captured[i] != played[i - latency];
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(fixture.out.Underruns(), 0u);
  EXPECT_EQ(fixture.in.Overruns(2), 0u);
  EXPECT_TRUE(fixture.prompter.Messages.empty());
}

TEST(VirtualDevices, LoopbackToneLevelFollowsTheConfiguredGainAndFilters) {
  // Corners close to the tones, so the filters matter.
  const std::string config = "gain_db=-6,hp_hz=400,lp_hz=12000";
  VirtualDevicesFixture fixture(config);
  SignalState& s = fixture.State();
  s.FreqL = 1000;
  s.FreqR = 15000;
  fixture.OpenBoth(Loopback);
  fixture.RunMillis(3000);

  const VirtualConfig parsed = ParseVirtualConfig(config);
  // Slot 2 minus slot 1 is compared with the response CableMagnitude gives for the parsed config.
  const double wantL = 20 * std::log10(CableMagnitude(parsed, 1000));
  const double wantR = 20 * std::log10(CableMagnitude(parsed, 15000));
  // This keeps the right-channel check meaningful: 15 kHz lies above the 12 kHz corner.
  EXPECT_LT(wantR, -10) << "the low-pass really cuts at 15 kHz";
  EXPECT_NEAR(s.ToneDbL[2] - s.ToneDbL[1], wantL, 0.1);
  EXPECT_NEAR(s.ToneDbR[2] - s.ToneDbR[1], wantR, 0.1);

  VirtualDevicesFixture defaults("");
  SignalState& d = defaults.State();
  d.FreqL = d.FreqR = 1000;
  defaults.OpenBoth(Loopback);
  defaults.RunMillis(1000);
  const double want = 20 * std::log10(CableMagnitude(VirtualConfig{}, 1000));
  // With the defaults, the -3 dB gain holds at 1 kHz, because the 20 Hz and 18 kHz corners are too
  // far away to move it by 0.01 dB.
  EXPECT_NEAR(want, -3.0, 0.01);
  EXPECT_NEAR(d.ToneDbL[2] - d.ToneDbL[1], want, 0.1);
}

TEST(VirtualDevices, OutputVolumeScalesEachChannelAndZeroMutes) {
  VirtualDevicesFixture fixture(ExactCable);
  SignalState& s = fixture.State();
  s.FreqL = s.FreqR = 1000;
  fixture.OpenBoth(Loopback);
  fixture.out.SetPlaybackVolume(s, 0);
  fixture.RunMillis(1000);
  EXPECT_LT(s.ToneDbL[2], -119.9);
  EXPECT_LT(s.ToneDbR[2], -119.9);
  fixture.out.SetPlaybackVolume(s, 65535);
  fixture.RunMillis(1000);
  EXPECT_NEAR(s.ToneDbL[2], s.ToneDbL[1], 0.01);
  // Left at half, right full: each channel keeps its own volume.
  fixture.out.Device()->SetVolume(0xFFFF0000u | 32768u);
  fixture.RunMillis(1000);
  EXPECT_NEAR(s.ToneDbL[2] - s.ToneDbL[1], -6.02, 0.05);
  EXPECT_NEAR(s.ToneDbR[2], s.ToneDbR[1], 0.01);
}

TEST(VirtualDevices, RoomMicPulseSpacingMatchesTheGeometry) {
  const struct {
    const char* Config;
    double SpeakersM, MicM, SpeedC;
  } rooms[] = {
      {"", 2, 0.10, 343},
      {"speakers_m=3,mic_cm=-45,room_c=340", 3, -0.45, 340},
      {"speakers_m=1,mic_cm=0", 1, 0, 343},
  };
  for (const auto& room : rooms) {
    VirtualDevicesFixture fixture(room.Config);
    SignalState& s = fixture.State();
    SetGeneratorMode(s, GeneratorMode::Pulses);
    fixture.OpenBoth(RoomMic);
    fixture.RunMillis(1000);
    const PulseDelay d = MeasurePulseDelay(s.AnalysisL[2], s.AnalysisR[2]);
    const double toLeft = room.SpeakersM / 2 + room.MicM, toRight = room.SpeakersM / 2 - room.MicM;
    // The played pulses are 882 frames apart, plus the path difference in frames: for 2 m and +10
    // cm, (0.9 - 1.1)/343 × 44100 is about -25.7, which gives about 856.
    const double spacing = 882 + (toRight - toLeft) / room.SpeedC * SampleRateHz;
    // 1000/44100 ms is one frame, so this turns the measured delay into frames.
    EXPECT_NEAR(d.PulseDelayMs / 0.0226757, spacing, 1.0) << room.Config;
    EXPECT_GT(d.PulsePeakL, 0) << "the block holds both pulses: " << room.Config;
  }
}

TEST(VirtualDevices, StarvedOutputAndFullInputAreCountedOncePerGap) {
  VirtualDevicesFixture fixture(ExactCable);
  fixture.OpenBoth(Loopback);
  fixture.RunMillis(1000);
  // No tick runs for 450 ms and then ticks resume; the gap must count one underrun and one
  // overrun, not one per missed tick.
  fixture.clock.AdvanceMillis(450);  // the tick stalls past both queued blocks
  fixture.RunMillis(1000);
  EXPECT_EQ(fixture.out.Underruns(), 1u);
  EXPECT_EQ(fixture.in.Overruns(2), 1u);
}

TEST(VirtualDevices, SecondOpenOfTheOutputIsRefusedAsBusy) {
  SimClock clock;
  VirtualDeviceLayer layer(clock, VirtualConfig{});
  auto first = layer.OpenPlayback(0, StandardWaveFormat());
  ASSERT_EQ(first.Code, DeviceOk);
  // The first stream still exists, so the output is busy.
  EXPECT_EQ(layer.OpenPlayback(0, StandardWaveFormat()).Code, DeviceBusy);
  WaveFormat mono = StandardWaveFormat();
  mono.Channels = 1;
  // Mono is refused as a format, and 2 lies past the two inputs' ids 0 and 1.
  EXPECT_EQ(layer.OpenCapture(0, mono).Code, DeviceBadFormat);
  EXPECT_EQ(layer.OpenCapture(2, StandardWaveFormat()).Code, DeviceBadId);
  // Destroying the only stream frees the output for a new open.
  first.Device.reset();
  EXPECT_EQ(layer.OpenPlayback(0, StandardWaveFormat()).Code, DeviceOk);
}

}  // namespace
}  // namespace brevanto::test
