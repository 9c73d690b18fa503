/*
 * Checks how Workbench::UseTimedStreams treats devices that are already open. It uses streams that
 * do nothing and a layer that logs each device it opens and each buffering request it receives.
 * The test opens one capture device on panel 2 and one playback device with a given stereo volume.
 * It then switches the timing, once with a layer whose streams change with the timing and once
 * with a layer whose streams stay the same. Only a real change reaches the layer, and open devices
 * are reopened only in the first case, keeping their index and volume.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ScriptedPrompter.h"
#include "app/Workbench.h"

namespace brevanto {
namespace {

// Buffers added to this stream are never filled, so the capture side stays silent.
struct SilentCapture final : CaptureStream {
  void AddBuffer(WaveHeader&) override {}
  void Start() override {}
  void Poll() override {}
  void Reset() override {}
  uint32_t Overruns() const override { return 0; }
};

struct SilentPlayback final : PlaybackStream {
  // All bits set is the volume the stream starts with.
  uint32_t Volume = 0xFFFFFFFF;
  void Write(WaveHeader&) override {}
  void Poll() override {}
  void Reset() override {}
  uint32_t GetVolume() const override { return Volume; }
  void SetVolume(uint32_t v) override { Volume = v; }
  uint32_t Underruns() const override { return 0; }
};

// Two devices each way, which note what is opened and asked of them.
class StreamsLayer final : public DeviceLayer {
 public:
  bool TimingMatters = false;    // whether untimed streams open otherwise
  std::vector<bool> TimedAsked;  // each RequestBuffering's Timed
  std::vector<int> OpenedInputs, OpenedOutputs;
  // Points at the stream most recently opened, which the workbench owns. After a reopen it is the
  // new stream, so the final volume check tests that the volume was carried over.
  SilentPlayback* LastPlayback = nullptr;

  // Two devices each way, so index 1 is the second device, not the default first.
  std::vector<DeviceCaps> CaptureDevices() override { return {{"In A", Format44Stereo16}, {"In B", Format44Stereo16}}; }
  std::vector<DeviceCaps> PlaybackDevices() override {
    return {{"Out A", Format44Stereo16}, {"Out B", Format44Stereo16}};
  }
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat&) override {
    OpenedInputs.push_back(device);
    OpenResult<CaptureStream> r;
    r.Device = std::make_unique<SilentCapture>();
    return r;
  }
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat&) override {
    OpenedOutputs.push_back(device);
    auto stream = std::make_unique<SilentPlayback>();
    LastPlayback = stream.get();
    OpenResult<PlaybackStream> r;
    r.Device = std::move(stream);
    return r;
  }
  void RequestBuffering(const BufferRequest& request) override { TimedAsked.push_back(request.Timed); }
  bool TimingSetsBuffering() override { return TimingMatters; }
};

// Switching between timed and untimed streams opens every open device
// again, at its index and with both channels' volumes, where the layer's
// streams differ; elsewhere it only passes the request on.
TEST(WorkbenchStreams, ReopenOpenDevicesWhenTheirTimingChanges) {
  for (const bool matters : {true, false}) {
    SCOPED_TRACE(matters ? "timing sets the buffering" : "the same streams either way");
    test::ScriptedPrompter prompter;
    StreamsLayer* layer = nullptr;
    // The factory captures layer by reference, so the test can reach the layer the workbench goes
    // on to own.
    Workbench workbench(WorkbenchTime::Simulated, prompter, [&layer, matters](Clock&) {
      auto made = std::make_unique<StreamsLayer>();
      made->TimingMatters = matters;
      layer = made.get();
      return made;
    });
    // Everything automatic at start-up is turned off, so only the two devices opened below are
    // open.
    workbench.StartUp(
        {.ReadSettings = false, .StartTick = false, .CheckOutputFolder = false, .OpenRecordingDevice = false});
    constexpr uint32_t Volume = 0x4000C000;  // right 0x4000, left 0xC000
    {
      auto lock = workbench.GetEngine().Lock();
      SignalState& s = workbench.GetEngine().State();
      // The chosen device index is set before opening, as the reopen relies on it.
      workbench.In().Devices().RecDeviceIndex2 = 1;
      ASSERT_EQ(workbench.In().OpenRecordingDevice(s, 2, 1).Code, DeviceOk);
      workbench.Out().Devices().PlaybackDeviceIndex = 1;
      ASSERT_EQ(workbench.Out().OpenPlaybackDevice(s, 1).Code, DeviceOk);
      layer->LastPlayback->SetVolume(Volume);
    }
    workbench.UseTimedStreams(true);  // as the streams are: nothing asked
    EXPECT_TRUE(layer->TimedAsked.empty());
    // The repeated false call finds the streams already untimed, so only one request reaches the
    // layer.
    workbench.UseTimedStreams(false);
    workbench.UseTimedStreams(false);
    EXPECT_EQ(layer->TimedAsked, std::vector<bool>{false});

    auto lock = workbench.GetEngine().Lock();
    const SignalState& s = workbench.GetEngine().State();
    EXPECT_TRUE(s.PlaybackOpen);
    EXPECT_TRUE(s.RecDeviceOpen[2]);
    EXPECT_FALSE(s.RecDeviceOpen[1]);
    // When timing matters, each device is opened twice at index 1, once here and once on the
    // reopen. Otherwise each is opened only once.
    if (matters) {
      EXPECT_EQ(layer->OpenedInputs, (std::vector<int>{1, 1}));
      EXPECT_EQ(layer->OpenedOutputs, (std::vector<int>{1, 1}));
    } else {
      EXPECT_EQ(layer->OpenedInputs, std::vector<int>{1});
      EXPECT_EQ(layer->OpenedOutputs, std::vector<int>{1});
    }
    EXPECT_EQ(layer->LastPlayback->GetVolume(), Volume);
  }
}

}  // namespace
}  // namespace brevanto
