/*
 * Drives WaveIn against a fake device layer and a scripted prompter. It lists input devices, opens
 * one into slot 2, and runs the tick step CheckCaptureBuffers, which takes full capture buffers,
 * copies and analyses them into the SignalState and queues them again. Opening indexes the list
 * that ListRecordingDevices filled, so each test lists before it opens. Queued buffers carry
 * rising user values, which let a late tick take them oldest first.
 */
#include "audio/WaveIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeDevices.h"
#include "engine/Defaults.h"

namespace brevanto::test {
namespace {

class WaveInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyEngineDefaults(s);
    // Device 0 has the stereo 16-bit format, and device 1 a mask with bits from 0x800 up, so
    // either can be opened under the rule of the first test.
    layer.Inputs = {{"Line In", Format44Stereo16}, {"USB Mic", 0xFFFFF}};
  }
  // Lists and opens device `d` in slot 2.
  OpenStatus Open(int d = 0) {
    // The list is refreshed first, so changes a test makes to layer.Inputs are seen by the open.
    in.ListRecordingDevices();
    return in.OpenRecordingDevice(s, 2, d);
  }
  // The tick's step for the slot: the full buffers taken in and handed back.
  BlockList Check(int slot) { return CheckCaptureBuffers(s, {nullptr, &in}, slot); }

  std::unique_ptr<SignalState> state = std::make_unique<SignalState>();
  SignalState& s = *state;
  FakeLayer layer;
  ScriptedPrompter prompter;
  WaveIn in{layer, prompter};
};

TEST_F(WaveInTest, OnlyDevicesWithTheStereo16FlagOrAHigherOneOpen) {
  const struct {
    uint32_t Mask;
    bool Opens;
  } cases[] = {{0, false}, {0x400, false}, {0x7FF, false}, {0x800, true}, {0x8000, true}, {0x80000, true}};
  for (const auto& c : cases) {
    layer.Inputs = {{"Device", c.Mask}};
    in.ListRecordingDevices();
    in.OpenRecordingDevice(s, 2, 0);
    EXPECT_EQ(s.RecDeviceOpen[2], c.Opens) << std::hex << c.Mask;
    EXPECT_EQ(layer.OpenedInputs.empty(), !c.Opens) << "the layer was asked for mask " << std::hex << c.Mask;
    // Each case starts from a closed slot and an empty record of opens.
    in.CloseRecordingDevice(s, 2);
    layer.OpenedInputs.clear();
  }
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(WaveInTest, OpeningQueuesBuffersZeroAndOneWithUserValuesOneAndTwo) {
  Open(1);
  ASSERT_TRUE(s.RecDeviceOpen[2]);
  // Two buffers were handed over, so user values 1 and 2 are spent and the next requeue gets 3.
  EXPECT_EQ(in.BufferCounter(2), 2u);
  ASSERT_EQ(layer.LastCapture->Queue.size(), 2u);
  EXPECT_EQ(layer.LastCapture->Queue[0], &in.Header(2, 0));
  EXPECT_EQ(layer.LastCapture->Queue[1], &in.Header(2, 1));
  EXPECT_EQ(in.Header(2, 0).User, 1u);
  EXPECT_EQ(in.Header(2, 1).User, 2u);
  // A buffer is 17640 bytes, or 4410 frames of two 16-bit samples, so buffer 1 starts 8820 samples
  // into the slot's capture array.
  EXPECT_EQ(in.Header(2, 1).Data, s.CaptureBuffers[2].data() + 8820);
  EXPECT_EQ(in.Header(2, 0).BufferLength, 17640u);
  EXPECT_GE(layer.LastCapture->Starts, 1);
  EXPECT_EQ(in.Devices().RecDeviceName[2], "USB Mic");
  EXPECT_EQ(in.Header(2, 1).BufferLength, 17640u);
}

TEST_F(WaveInTest, RefusedOpenShowsTheTextThenTheCodeAndStaysClosed) {
  // The layer refuses the open. WaveIn then prompts twice, the error text first and the code
  // second, and returns the same text to the caller.
  layer.RefuseWith = DeviceBusy;
  const OpenStatus refused = Open();
  EXPECT_FALSE(s.RecDeviceOpen[2]);
  ASSERT_EQ(prompter.Messages.size(), 2u);
  EXPECT_EQ(prompter.Messages[0], DeviceErrorText(DeviceBusy));
  EXPECT_EQ(prompter.Messages[1], "ErrorCode - 4");
  EXPECT_EQ(refused.Text, DeviceErrorText(DeviceBusy));
  EXPECT_EQ(in.LastResult(), DeviceBusy);
  EXPECT_TRUE(Check(2).Count == 0);
}

// What the caller is told when nothing was asked of the device: a refusal
// unless the slot is open.
TEST_F(WaveInTest, AnOpenNotTriedIsReportedWithoutAMessage) {
  layer.Inputs = {{"Line In", Format44Stereo16}, {"Mono Mic", 0x7FF}};
  const struct {
    int Device;
    int Code;
  } cases[] = {{1, DeviceBadFormat}, {11, DeviceBadId}, {-1, DeviceBadId}, {0, DeviceOk}, {1, DeviceOk}};
  for (const auto& c : cases) EXPECT_EQ(Open(c.Device).Code, c.Code) << c.Device;
  EXPECT_EQ(layer.OpenedInputs, (std::vector<int>{0})) << "device 0 was opened once, then the slot was open";
  EXPECT_TRUE(prompter.Messages.empty());
}

TEST_F(WaveInTest, ClosedSlotIsLeftAloneAndAnOpenSlotWithoutFullBufferHandlesNothing) {
  // A marker in slot 1's analysis shows whether checking or closing a never-opened slot writes to
  // it.
  s.AnalysisL[1][0] = 123;
  EXPECT_EQ(Check(1).Count, 0);
  in.CloseRecordingDevice(s, 1);
  EXPECT_EQ(s.AnalysisL[1][0], 123);

  Open();
  EXPECT_EQ(Check(2).Count, 0);
  // Nothing was requeued, so no user value was spent.
  EXPECT_EQ(in.BufferCounter(2), 2u);
}

TEST_F(WaveInTest, FullBufferIsCopiedAnalysedAndQueuedAgain) {
  Open();
  s.FreqL = s.FreqR = 0;  // the tone level at 0 Hz is twice the block's mean
  // The next queued buffer is buffer 0; the checks below read 1000 on the left and -1000 on the
  // right, frame 4409 being the block's last.
  layer.LastCapture->FillNext(1000);
  const BlockList handled = Check(2);
  ASSERT_EQ(handled.Count, 1);
  EXPECT_EQ(handled.Index[0], 0);
  EXPECT_EQ(s.AnalysisL[2][0], 1000);
  EXPECT_EQ(s.AnalysisR[2][4409], -1000);
  EXPECT_NEAR(s.ToneAmpL[2], 2000, 0.5);
  // The buffer is requeued with the next counter value, 3, and its recorded length reset, so a
  // later tick does not take it as full again.
  EXPECT_EQ(in.Header(2, 0).User, 3u);
  EXPECT_EQ(in.Header(2, 0).Recorded(), 0u);
  EXPECT_EQ(layer.LastCapture->Queue.back(), &in.Header(2, 0));
}

TEST_F(WaveInTest, BothBuffersFullAreHandledInFillOrderAndTheNewerBlockStays) {
  Open();
  FakeCapture& dev = *layer.LastCapture;
  dev.FillNext(1);  // buffer 0
  ASSERT_EQ(Check(2).Count, 1);
  // Now buffer 1 (user 2) is older than buffer 0 (user 3): a late tick
  // finds both full and must take buffer 1 first.
  dev.FillNext(2);  // buffer 1
  dev.FillNext(3);  // buffer 0
  const BlockList handled = Check(2);
  ASSERT_EQ(handled.Count, 2);
  EXPECT_EQ(handled.Index[0], 1);
  EXPECT_EQ(handled.Index[1], 0);
  // Buffer 0 was handled last, so the analysis holds its 3s, not buffer 1's 2s.
  EXPECT_EQ(s.AnalysisL[2][100], 3);
  // Opening queued users 1 and 2, the first check requeued buffer 0 as 3, and this check requeued
  // buffer 1 as 4, then buffer 0 as 5.
  EXPECT_EQ(dev.QueuedUsers, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(WaveInTest, BufferReturnedPartFullIsNeverAnalysed) {
  Open();
  // The buffer comes back with only part of its length recorded, so the tick leaves it and the
  // analysis stays zero.
  layer.LastCapture->FillNext(7, 1);
  EXPECT_EQ(Check(2).Count, 0);
  EXPECT_EQ(s.AnalysisL[2][0], 0);
}

TEST_F(WaveInTest, ChangingTheDeviceOfAnOpenSlotClosesAndOpensOnce) {
  Open(0);
  FakeCapture* first = layer.LastCapture;
  bool firstAlive = true;
  // The fake clears this flag when its device object is released.
  first->Alive = &firstAlive;
  in.CloseRecordingDevice(s, 2);
  EXPECT_FALSE(s.RecDeviceOpen[2]);
  EXPECT_FALSE(firstAlive) << "a closed device is released";
  // The larger analyser sizes read the slot's history: the new device's
  // spectrum starts from its own frames, none of the previous device's.
  std::vector<int16_t> left, right;
  s.History[2].Append(Block{}, Block{});
  ASSERT_TRUE(s.History[2].Newest(4096, left, right));
  in.OpenRecordingDevice(s, 2, 1);
  // Opening cleared the slot's history, so 4096 frames are no longer available.
  EXPECT_FALSE(s.History[2].Newest(4096, left, right));
  EXPECT_EQ(layer.OpenedInputs, (std::vector<int>{0, 1}));
  EXPECT_EQ(in.Devices().RecDeviceName[2], "USB Mic");
  in.OpenRecordingDevice(s, 2, 0);  // already open: nothing happens
  EXPECT_EQ(layer.OpenedInputs.size(), 2u);
}

TEST_F(WaveInTest, ListHoldsElevenDevicesAndATwelfthCannotBeOpened) {
  layer.Inputs.clear();
  // Twelve inputs, all with the working format; device 3 is given a name longer than the stored
  // field.
  for (int d = 0; d < 12; ++d) layer.Inputs.push_back({"Device " + std::to_string(d), Format44Stereo16});
  layer.Inputs[3].ProductName = "A product name far longer than thirty-one characters";
  in.ListRecordingDevices();
  // The count reports every device, but the records are stored from index 1: InCaps[d + 1] holds
  // device d, and index 0 stays empty.
  EXPECT_EQ(in.Devices().InDeviceCount, 12);
  EXPECT_EQ(in.Devices().InCaps[11].ProductName, "Device 10");
  // Stored names are cut to 31 characters.
  EXPECT_EQ(in.Devices().InCaps[4].ProductName, "A product name far longer than ");
  EXPECT_TRUE(in.Devices().InCaps[0].ProductName.empty());
  in.OpenRecordingDevice(s, 2, 11);
  EXPECT_FALSE(s.RecDeviceOpen[2]);
  EXPECT_TRUE(layer.OpenedInputs.empty());
  in.OpenRecordingDevice(s, 2, -1);
  EXPECT_FALSE(s.RecDeviceOpen[2]);
}

TEST_F(WaveInTest, RelistingClearsRecordsOfDevicesThatWent) {
  in.ListRecordingDevices();
  layer.Inputs.pop_back();
  in.ListRecordingDevices();
  EXPECT_EQ(in.Devices().InDeviceCount, 1);
  // Device 1's record, at index 2, is wiped to no formats, so that device can no longer be opened.
  EXPECT_EQ(in.Devices().InCaps[2].Formats, 0u);
  in.OpenRecordingDevice(s, 2, 1);
  EXPECT_FALSE(s.RecDeviceOpen[2]);
}

}  // namespace
}  // namespace brevanto::test
