#include <gtest/gtest.h>

#include <memory>

#include "../audio/FakeDevices.h"
#include "ScriptedPrompter.h"
#include "app/Workbench.h"

namespace brevanto {
namespace {

// Switching between timed and untimed streams opens every open device
// again, at its index and with both channels' volumes, where the layer's
// streams differ; elsewhere it only passes the request on.
TEST(WorkbenchStreams, ReopenOpenDevicesWhenTheirTimingChanges) {
  for (const bool matters : {true, false}) {
    SCOPED_TRACE(matters ? "timing sets the buffering" : "the same streams either way");
    test::ScriptedPrompter prompter;
    test::FakeLayer* layer = nullptr;
    Workbench workbench(WorkbenchTime::Simulated, prompter, [&layer, matters](Clock&) {
      auto made = std::make_unique<test::FakeLayer>();
      made->Inputs = {{"In A", Format44Stereo16}, {"In B", Format44Stereo16}};
      made->Outputs = {{"Out A", Format44Stereo16}, {"Out B", Format44Stereo16}};
      made->TimingMatters = matters;
      layer = made.get();
      return made;
    });
    workbench.StartUp(
        {.ReadSettings = false, .StartTick = false, .CheckOutputFolder = false, .OpenRecordingDevice = false});
    constexpr uint32_t Volume = 0x4000C000;  // right 0x4000, left 0xC000
    {
      auto lock = workbench.GetEngine().Lock();
      SignalState& s = workbench.GetEngine().State();
      workbench.In().Devices().RecDeviceIndex2 = 1;
      ASSERT_EQ(workbench.In().OpenRecordingDevice(s, 2, 1).Code, DeviceOk);
      workbench.Out().Devices().PlaybackDeviceIndex = 1;
      ASSERT_EQ(workbench.Out().OpenPlaybackDevice(s, 1).Code, DeviceOk);
      layer->LastPlayback->SetVolume(Volume);
    }
    workbench.UseTimedStreams(true);  // as the streams are: nothing asked
    EXPECT_TRUE(layer->TimedAsked.empty());
    workbench.UseTimedStreams(false);
    workbench.UseTimedStreams(false);
    EXPECT_EQ(layer->TimedAsked, std::vector<bool>{false});

    auto lock = workbench.GetEngine().Lock();
    const SignalState& s = workbench.GetEngine().State();
    EXPECT_TRUE(s.PlaybackOpen);
    EXPECT_TRUE(s.RecDeviceOpen[2]);
    EXPECT_FALSE(s.RecDeviceOpen[1]);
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
