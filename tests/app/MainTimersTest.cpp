// The 100 ms refresh and the 500 ms status timer on simulated time.

#include <fstream>
#include <regex>

#include "AppFixture.h"

namespace brevanto::test {
namespace {

// Both tone columns read 0.0 dB because the level is shown to one decimal. The closed second
// recording device leaves its column at the -120.0 floor. Frequencies are shown with no decimals.
// One Run(100) is a single refresh period, which is enough to switch the column format after the
// dB box changes.
TEST_F(AppTest, LevelMeterShowsDbWithOneDecimalAndAmplitudesWithout) {
  Create();
  Window().LabEditFr1Change("1000");
  Window().LabEditFr1Done();
  Window().LabEditFr2Change("440");
  Window().LabEditFr2Done();
  Window().BtnAIn2OpenClick();  // closed: the recording column keeps its floor
  Run(1000);
  EXPECT_EQ(View().MeterGen1.Text, "0.0");  // full scale is about -0.0002 dB
  EXPECT_EQ(View().MeterGen2.Text, "0.0");
  EXPECT_EQ(View().MeterRec1.Text, "-120.0");
  EXPECT_EQ(View().MeterFreq1.Text, "1000");
  EXPECT_EQ(View().MeterFreq2.Text, "440");
  EXPECT_EQ(View().MeterGen1.Label, "dB");

  Window().ChBoxDBClick(false);
  Run(100);
  // Without dB, the full-scale generator shows the 16-bit peak 32767, the floored recording column
  // shows 0, and the dB label is emptied.
  EXPECT_EQ(View().MeterGen1.Text, "32767");
  EXPECT_EQ(View().MeterRec1.Text, "0");
  EXPECT_EQ(View().MeterGen1.Label, "");
}

TEST_F(AppTest, LevelMeterUsesTheLocaleDecimalSeparator) {
  // LC_ALL is set only while the window is created. The comma expected after unsetenv shows that
  // the separator chosen at creation is kept.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  Create();
  unsetenv("LC_ALL");
  Window().BtnAIn2OpenClick();
  Window().TrBarP1WidthChange(3);
  Run(100);
  EXPECT_EQ(View().MeterRec2.Text, "-120,0");
  EXPECT_EQ(View().WidthEdit1.Text, "0,068");
}

TEST_F(AppTest, RecordingLevelsFollowTheLoopbackWhilePlaying) {
  Create();
  Window().LabEditFr1Change("1000");
  Window().LabEditFr1Done();
  Window().BtnWOutOpenClick();
  // 1500 ms of playback gives the loopback capture time to reach the recording meter. The regex
  // then requires a negative reading with exactly one decimal.
  Run(1500);
  // The loopback cable has -3 dB of gain; its filters leave 1 kHz alone.
  const float db = std::stof(View().MeterRec1.Text);
  EXPECT_NEAR(db, -3.0f, 0.5f) << View().MeterRec1.Text;
  EXPECT_TRUE(std::regex_match(View().MeterRec1.Text, std::regex(R"(-\d+\.\d)")));
}

TEST_F(AppTest, VolumeReadsZeroPercentWithThePlaybackDeviceClosed) {
  Create();
  Run(100);
  // With playback closed the volume reads 0% whatever the bar holds. When it opens, the full bar
  // reads 100%. 32768 of the 65535 bar range is 50.0%, which shows as 50%.
  EXPECT_EQ(View().VolumeText, "0%");
  Window().BtnWOutOpenClick();
  Run(100);
  EXPECT_EQ(View().VolumeText, "100%");
  Window().TrBarVolumeChange(32768);
  Run(100);
  EXPECT_EQ(View().VolumeText, "50%");
  // A second click on the same button closes playback again, and the reading drops back to 0%.
  Window().BtnWOutOpenClick();
  Run(100);
  EXPECT_EQ(View().VolumeText, "0%");
}

TEST_F(AppTest, ZeroHertzHoldsThatChannelsPhaseAtZero) {
  Create();
  Window().LabEditFr1Change("0");
  Window().LabEditFr1Done();
  Window().LabEditFr2Change("25");
  Window().LabEditFr2Done();
  // The left phase is set away from zero on purpose. After 500 ms it must be exactly 0 at 0 Hz,
  // while the right channel at 25 Hz has moved on.
  State().PhaseL = 1.5f;
  Run(500);
  EXPECT_EQ(State().PhaseL, 0.0f);
  EXPECT_NE(State().PhaseR, 0.0f);
}

TEST_F(AppTest, TheBarsFrequencyReachesTheEditAtTheNextRefresh) {
  Create();
  Window().LabEditFr1Change("1000");
  Window().LabEditFr1Done();
  Window().TrBarFr1Change(62);
  Window().TrBarFr1Change(61);
  // A bar move writes FreqL at once, as checked before any Run. The edit text follows only at the
  // next 100 ms refresh, and that refresh leaves FreqL and the bar position as they are.
  EXPECT_EQ(State().FreqL, 980.0f);
  Run(100);
  EXPECT_EQ(View().FreqEdit1.Text, "980");
  EXPECT_EQ(View().FreqBar1.Position, 61);
  EXPECT_EQ(State().FreqL, 980.0f);
}

TEST_F(AppTest, AVanishedRecordingIsForgottenWithinHalfASecond) {
  Create();
  Window().RBtnSourceClick(0);
  Window().BtnRecordClick();
  EXPECT_EQ(View().FileText, "record001.wav");
  Run(1200);
  Window().BtnRecordClick();
  Run(100);
  // 1200 ms of recording shows as 00:00:01, so the length is whole seconds.
  EXPECT_EQ(View().LengthText, "00:00:01");
  const std::string file = Files().RecordFilePath;
  ASSERT_TRUE(std::filesystem::exists(file));

  // One 500 ms status tick with the file still on disk keeps its name. After the file is removed,
  // the next tick clears the name and the path and resets the length.
  Run(500);
  EXPECT_EQ(View().FileText, "record001.wav") << "an existing file is kept";
  std::filesystem::remove(file);
  Run(500);
  EXPECT_EQ(View().FileText, "");
  EXPECT_TRUE(Files().RecordFilePath.empty());
  EXPECT_EQ(View().LengthText, "00:00:00");
}

TEST_F(AppTest, UnpluggingARecordingDeviceWhileOneIsOpenClosesItAndSaysSoOnce) {
  Create();
  ASSERT_TRUE(State().RecDeviceOpen[2]);
  layer_->UnplugLastCapture = true;
  // 2000 ms spans several status ticks, yet the message count stays at one. The open device on
  // panel 2 is closed, and its list shrinks to the loopback device alone.
  Run(2000);
  EXPECT_FALSE(State().RecDeviceOpen[2]);
  EXPECT_EQ(View().Panels[1].Selector.OpenButton.Caption, "Open");
  EXPECT_EQ(View().Panels[2].Selector.OpenButton.Caption, "Open");
  EXPECT_EQ(View().Panels[2].Selector.Items, std::vector<std::string>{"Virtual Loopback"});
  EXPECT_EQ(Count("Number of Input Audio Devices\nhas changed!"), 1);
  EXPECT_EQ(prompter_.Messages.size(), 1u);
}

TEST_F(AppTest, PluggingInARecordingDeviceWithNoneOpenRenewsTheListsSilently) {
  Create();
  // Panel 2's device is closed first so no recording device is open. Adding a capture device then
  // renews both lists and the device count with no message.
  Window().BtnAIn2OpenClick();
  layer_->ExtraCapture = true;
  Run(1000);
  EXPECT_TRUE(prompter_.Messages.empty());
  EXPECT_EQ(View().Panels[2].Selector.Items.size(), 3u);
  EXPECT_EQ(View().Panels[1].Selector.Items.size(), 3u);
  EXPECT_EQ(workbench_->In().Devices().InDeviceCount, 3);
}

TEST_F(AppTest, AnyChangeOfPlaybackDevicesIsReportedOnceAndLeavesPlaybackClosed) {
  Create();
  // A playback change is reported even with nothing open. The second change closes the open
  // playback device, and the count reaches two.
  layer_->ExtraPlayback = true;  // nothing open
  Run(1000);
  EXPECT_EQ(Count("Number of Output Audio Devices\nhas changed!"), 1);
  EXPECT_EQ(View().Playback.Items.size(), 2u);

  Window().BtnWOutOpenClick();
  ASSERT_TRUE(State().PlaybackOpen);
  layer_->ExtraPlayback = false;
  Run(1000);
  EXPECT_FALSE(State().PlaybackOpen);
  EXPECT_EQ(View().Playback.OpenButton.Caption, "Open");
  EXPECT_EQ(Count("Number of Output Audio Devices\nhas changed!"), 2);
}

TEST_F(AppTest, RecordButtonAndPicturesFollowTheSourcesAndDevices) {
  Create();
  Run(500);
  EXPECT_EQ(View().Panels[2].Selector.Picture, StatusPicture::DeviceOn);
  EXPECT_EQ(View().Playback.Picture, StatusPicture::DeviceOff);
  EXPECT_EQ(View().SourceDev2.Caption, "Virtual Loopback");
  EXPECT_TRUE(View().SourceDev2.Enabled && View().SourceDev2.Checked);
  EXPECT_TRUE(View().RecordButton.Enabled);
  EXPECT_EQ(View().RecordPicture, StatusPicture::RecorderReady);
  EXPECT_EQ(View().FolderText, folder_.Path());

  // Closing the chosen source's device leaves no source: no recording.
  Window().BtnAIn2OpenClick();
  Window().BtnWOutOpenClick();
  Run(500);
  EXPECT_EQ(View().Panels[2].Selector.Picture, StatusPicture::DeviceOff);
  EXPECT_EQ(View().Playback.Picture, StatusPicture::DeviceOn);
  EXPECT_EQ(View().SourceDev2.Caption, "2-Recording Device");
  EXPECT_FALSE(View().SourceDev2.Enabled || View().SourceDev2.Checked);
  EXPECT_FALSE(View().RecordButton.Enabled);
  EXPECT_EQ(View().RecordPicture, StatusPicture::RecorderUnavailable);

  Window().RBtnSourceClick(0);
  Run(500);
  EXPECT_TRUE(View().RecordButton.Enabled);
  EXPECT_EQ(View().RecordPicture, StatusPicture::RecorderReady);

  Window().BtnRecordClick();
  // The record caption flips to Stop at once. The running picture appears only after a status
  // tick, while stopping sets the ready picture at once.
  EXPECT_EQ(View().RecordButton.Caption, "Stop");
  Run(500);
  EXPECT_EQ(View().RecordPicture, StatusPicture::RecorderRunning);
  EXPECT_EQ(View().RecordButton.Caption, "Stop");
  Window().BtnRecordClick();
  EXPECT_EQ(View().RecordButton.Caption, "Record");
  EXPECT_EQ(View().RecordPicture, StatusPicture::RecorderReady);
}

}  // namespace
}  // namespace brevanto::test
