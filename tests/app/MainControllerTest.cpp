// Start-up, close, the generator controls and the menu commands of the main
// window, driven through its handlers.

#include <cmath>
#include <fstream>
#include <numbers>

#include <QSettings>

#include "AppFixture.h"

namespace brevanto::test {
namespace {

// One measurement window that holds the generator while the test says so.
class HoldingWindows final : public MeasureWindowSet {
 public:
  // Holds is the whole state. Show sets it, and the test clears it to let the generator go.
  struct Window final : MeasureTimerHooks {
    bool HoldsGenerator() override { return Holds; }
    bool Holds = false;
  } Only;
  // A set of exactly one window, so every index passed to Line or Show reaches Only.
  size_t Count() override { return 1; }
  MeasureTimerHooks& Line(size_t) override { return Only; }
  void Show(size_t) override { Only.Holds = true; }
};

// Reads four bytes at `offset` as a little-endian unsigned value. b[3] is widened before the
// 24-bit shift so its top bit does not land in a signed int. Bytes that cannot be read stay zero.
uint32_t LittleEndianAt(const std::string& path, int offset) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(offset);
  unsigned char b[4] = {};
  in.read(reinterpret_cast<char*>(b), 4);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

TEST_F(AppTest, StartsInSineModeWithTheRecordingDeviceOpenAndPlaybackClosed) {
  Create();
  EXPECT_EQ(View().Caption, "Brevanto");
  EXPECT_TRUE(State().GeneratorOn && State().SineMode());
  EXPECT_EQ(State().FreqL, 10.0f);
  EXPECT_EQ(State().FreqR, 20.0f);
  EXPECT_TRUE(View().FreqBar1.Enabled);
  EXPECT_FALSE(View().ShiftBar.Enabled);
  EXPECT_TRUE(State().RecDeviceOpen[2]);
  EXPECT_EQ(workbench_->In().Devices().RecDeviceName[2], "Virtual Loopback");
  EXPECT_EQ(View().Panels[2].Selector.OpenButton.Caption, "Close");
  EXPECT_EQ(View().Panels[2].Selector.Items, (std::vector<std::string>{"Virtual Loopback", "Virtual Room Mic"}));
  // Only the recording selector of panel 2 shows at start; panel 1's is hidden.
  EXPECT_FALSE(View().Panels[1].Selector.Visible);
  EXPECT_FALSE(State().PlaybackOpen);
  EXPECT_EQ(View().Playback.CurrentIndex, 0);
  EXPECT_EQ(View().Playback.OpenButton.Caption, "Open");
  EXPECT_TRUE(View().DarkBackgroundChecked);
  EXPECT_TRUE(prompter_.Messages.empty());
}

TEST_F(AppTest, AnOutputFolderThatCannotBeMadeIsReportedAndStartUpGoesOn) {
  // A folder under /proc cannot be created, so FormCreate must report it once and still finish
  // start-up with its defaults.
  SetMusicFolder("/proc/brevanto-no-such-folder/Music");
  controller_->FormCreate();  // no output folder stored
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_EQ(prompter_.Messages[0], "Can not create /proc/brevanto-no-such-folder/Music");
  EXPECT_TRUE(State().SineMode());
  EXPECT_EQ(State().FreqR, 20.0f);
  EXPECT_EQ(State().ToneDbL[2], -120.0f);
  EXPECT_TRUE(State().RecDeviceOpen[2]);
  EXPECT_EQ(View().Caption, "Brevanto");
}

// A stored folder that is missing (an unplugged disk): recordings go to
// the music folder meanwhile, the status line says so, and the settings
// keep the user's folder until the user picks another.
TEST_F(AppTest, AMissingStoredFolderIsNamedAndKeptUntilAnotherIsPicked) {
  TempDir music;
  SetMusicFolder(music.Path());
  const std::string unplugged = folder_.Path() + "/unplugged";
  // Reads back the same settings store that FormCreate reads and FormCloseQuery writes, fresh on
  // each call.
  const auto stored = [] { return QSettings("Mireldon", "Brevanto").value("Output Folder").toString().toStdString(); };
  QSettings("Mireldon", "Brevanto").setValue("Output Folder", QString::fromStdString(unplugged));

  controller_->FormCreate();
  EXPECT_EQ(Files().OutputFolder, music.Path());
  EXPECT_NE(View().StatusText.find(unplugged + " does not exist"), std::string::npos) << View().StatusText;
  EXPECT_TRUE(prompter_.Messages.empty());
  // Closing must store the unplugged path again, not the music folder in use meanwhile.
  Window().FormCloseQuery();
  EXPECT_EQ(stored(), unplugged);

  controller_->FormCreate();
  desktop_.PickedFolder = music.Path();
  Window().BrowseForOutputFolder();
  // The status tick after a real folder is picked clears the missing-folder text.
  Window().TimerStatusTimer();
  EXPECT_EQ(View().StatusText, "");
  Window().FormCloseQuery();
  EXPECT_EQ(stored(), music.Path());
}

TEST_F(AppTest, ClosingFinishesARunningRecordingAndClosesEveryDevice) {
  Create();
  Window().BtnWOutOpenClick();
  Window().RBtnSourceClick(0);
  Window().BtnRecordClick();
  ASSERT_TRUE(State().Recording);
  const std::string file = Files().RecordFilePath;
  // Lets the engine run so that samples follow the 44-byte header before the close.
  Run(1000);

  EXPECT_TRUE(Window().FormCloseQuery());
  EXPECT_FALSE(State().Recording);
  EXPECT_FALSE(State().PlaybackOpen || State().RecDeviceOpen[1] || State().RecDeviceOpen[2]);
  const auto size = std::filesystem::file_size(file);
  EXPECT_GT(size, 44u);
  // In a 44-byte WAV header, offset 40 holds the data chunk's size. Closing must set it to the
  // bytes actually written.
  EXPECT_EQ(LittleEndianAt(file, 40), size - 44) << "the data size must describe the data written";
  EXPECT_TRUE(std::filesystem::exists(config_.Path() + "/Mireldon/Brevanto.conf"));
  Window().FormDestroy();
  // FormDestroy must stop the engine's tick.
  EXPECT_FALSE(workbench_->Ticking());
}

TEST_F(AppTest, TypedFrequencyMovesTheBarWithoutTheBarOverridingIt) {
  Create();
  // Change only holds the text; Done applies it.
  Window().LabEditFr1Change("1000");
  EXPECT_EQ(State().FreqL, 10.0f) << "nothing plays before the typing is done";
  Window().LabEditFr1Done();
  EXPECT_EQ(State().FreqL, 1000.0f);
  // 1000 Hz puts the bar at 61, and the bar's own change must not feed back and round the
  // frequency.
  EXPECT_EQ(View().FreqBar1.Position, 61);
  EXPECT_FALSE(Window().FreqEditGuarded());

  Window().LabEditFr2Change("21999");
  Window().LabEditFr2Done();
  EXPECT_EQ(State().FreqR, 21999.0f) << "typed frequencies are kept exactly, beyond the bar's range too";
  // 21999 Hz is past the bar's 20000 Hz top, so the bar sits at 275 while the frequency stays
  // exact.
  EXPECT_EQ(View().FreqBar2.Position, 275);
}

TEST_F(AppTest, RefusedFrequencyTextIsMarkedAndKeepsTheFrequencyUntilMendedOrTheBarMoves) {
  Create();
  Window().LabEditFr1Change("1000");
  Window().LabEditFr1Done();
  // Each text is refused: unparsable text, a negative value, an empty box and a value above 22050.
  // Each stays in the box to be mended, while the frequency and the bar keep 1000 Hz.
  for (const char* text : {"abc", "-5", "", "25000"}) {
    Window().LabEditFr1Change(text);
    Window().LabEditFr1Done();
    Window().Timer100msTimer();
    EXPECT_FALSE(View().FreqProblem1.empty()) << text;
    EXPECT_EQ(View().FreqEdit1.Text, text);
    EXPECT_EQ(State().FreqL, 1000.0f);
    EXPECT_EQ(View().FreqBar1.Position, 61);
  }
  Window().LabEditFr1Change("2000");
  // The problem mark clears as soon as valid text is typed, before Done.
  EXPECT_TRUE(View().FreqProblem1.empty());
  Window().LabEditFr1Done();
  EXPECT_EQ(State().FreqL, 2000.0f);

  Window().LabEditFr1Change("x");
  // Moving the bar overrides unfinished bad text. Position 100 gives 2640 Hz, and the next 100 ms
  // tick writes that into the box.
  Window().TrBarFr1Change(100);
  EXPECT_EQ(State().FreqL, 2640.0f);
  EXPECT_TRUE(View().FreqProblem1.empty());
  Window().Timer100msTimer();
  EXPECT_EQ(View().FreqEdit1.Text, "2640");
}

TEST_F(AppTest, PulseBarsSetShiftAndWidthsInFrames) {
  Create();
  Window().RBtnPulseClick();
  EXPECT_TRUE(State().PulseMode() && !State().SineMode() && !State().NoiseMode());
  EXPECT_TRUE(View().ShiftBar.Enabled && !View().FreqBar1.Enabled);
  // The expected pairs follow position times 22.05 with the fraction dropped: 3 gives 66.15, so 66
  // frames.
  for (auto [position, frames] : {std::pair{100, 2205}, {1, 22}, {0, 0}, {3, 66}}) {
    Window().TrBarTShiftChange(position);
    EXPECT_EQ(State().PulseShift, frames) << "position " << position;
  }
  Window().TrBarP2WidthChange(20);
  EXPECT_EQ(State().PulseWidthR, 20);
  Window().Timer100msTimer();
  // The edits show what the tick found: the shift from position 3 (66 frames) and the right width
  // of 20 frames.
  EXPECT_EQ(View().ShiftEdit.Text, "1.50");
  EXPECT_EQ(View().WidthEdit2.Text, "0.454");
}

TEST_F(AppTest, ModeButtonsResetWhatTheyOwn) {
  Create();
  Window().BtnWOutOpenClick();
  Window().TBarAXChange(1, 5);
  Window().TBarAXChange(2, 6);
  Window().RBtnPulseClick();
  // Pulse mode resets both panels' time scales to 10 but moves only panel 1's bar, to position 1.
  EXPECT_EQ(Display().TimeScale[1], 10.0f);
  EXPECT_EQ(Display().TimeScale[2], 10.0f);
  EXPECT_EQ(View().Panels[1].TimeScaleBar.Position, 1);
  EXPECT_EQ(View().Panels[2].TimeScaleBar.Position, 6) << "only panel 1's bar moves back";

  Window().RBtnWhiteNoiseClick();
  // White noise sets both the volume bar and the playback volume to 0.
  EXPECT_EQ(View().VolumeBar.Position, 0);
  {
    auto lock = workbench_->GetEngine().Lock();
    EXPECT_EQ(workbench_->Out().GetPlaybackVolume(State()), 0) << "white noise starts muted";
  }
  // A nonzero phase must be cleared when sine is chosen again.
  State().PhaseL = 3;
  Window().RBtnSineClick();
  EXPECT_EQ(State().PhaseL, 0.0f);
  EXPECT_TRUE(View().SineButton.Checked && !View().WhiteNoiseButton.Checked);
}

TEST_F(AppTest, ChoosingThePlaybackDeviceAgainReopensItAtPhaseZero) {
  Create();
  Window().LabEditFr2Change("23");  // 2.3 cycles a block: the phase moves 0.6 pi a block
  Window().LabEditFr2Done();
  const double twoBlocks = 1.2 * std::numbers::pi;
  Window().BtnWOutOpenClick();
  EXPECT_EQ(View().Playback.OpenButton.Caption, "Close");
  Run(700);
  // After Run the phase has gone past two blocks, so the reopen below must visibly restart it.
  EXPECT_GT(std::fabs(State().PhaseR - twoBlocks), 0.1) << "blocks after the first two";
  // Choosing index 0 again reopens playback, whose phase starts at 0 before the first blocks are
  // written.
  Window().CmbBoxAOutChange(0);
  EXPECT_TRUE(State().PlaybackOpen);
  EXPECT_NEAR(State().PhaseR, twoBlocks, 1e-9) << "two blocks from phase 0";
}

TEST_F(AppTest, OptionsStartTheSoundSettingsWithArgumentsButNotWhileRecording) {
  Create();
  // With no sound settings program installed, the command starts nothing and gives one message
  // naming pavucontrol.
  Window().menuPlaybackDeviceClick();
  EXPECT_TRUE(desktop_.Started.empty());
  ASSERT_EQ(prompter_.Messages.size(), 1u);
  EXPECT_NE(prompter_.Messages[0].find("pavucontrol"), std::string::npos);

  desktop_.InstalledProgram = "/usr/bin/pavucontrol";
  Window().menuPlaybackDeviceClick();
  Window().menuSoundDeviceClick();
  // The playback device command opens tab 3 and the sound device command opens tab 4 of the same
  // program.
  EXPECT_EQ(desktop_.Started,
            (std::vector<std::string>{"/usr/bin/pavucontrol", "--tab=3", "/usr/bin/pavucontrol", "--tab=4"}));

  Window().RBtnSourceClick(0);
  Window().BtnRecordClick();
  desktop_.Started.clear();
  // While recording, neither command starts anything.
  Window().menuPlaybackDeviceClick();
  Window().menuSoundDeviceClick();
  EXPECT_TRUE(desktop_.Started.empty());
}

TEST_F(AppTest, FolderCommandsFollowTheOutputFolder) {
  Create();
  TempDir other;
  Files().RecordFilePath = folder_.Path() + "/record001.wav";
  desktop_.PickedFolder = other.Path();
  Window().BrowseForOutputFolder();
  // The folder dialog opens at the current output folder. Picking another keeps the old one as
  // previous and forgets the last recording's path.
  EXPECT_EQ(desktop_.BrowseStarts, std::vector<std::string>{folder_.Path()});
  EXPECT_EQ(Files().OutputFolder, other.Path());
  EXPECT_EQ(Files().PrevOutputFolder, folder_.Path());
  EXPECT_TRUE(Files().RecordFilePath.empty());

  // A vanished folder falls back to the music folder before it is shown.
  TempDir music;
  SetMusicFolder(music.Path());
  // The output folder no longer exists, so Explore must open the music folder instead.
  Files().OutputFolder = other.Path() + "/gone";
  Window().ExploreOutputFolder();
  EXPECT_EQ(desktop_.Opened, std::vector<std::string>{music.Path()});

  Window().RBtnSourceClick(0);
  Window().BtnRecordClick();
  Window().BrowseForOutputFolder();
  // BrowseStarts still holds one entry because browsing is refused while recording.
  EXPECT_EQ(desktop_.BrowseStarts.size(), 1u) << "no folder dialog while recording";
}

// A measurement sets its own mode, frequencies and volume; the user's come
// back when it lets the generator go, and the mode buttons show what plays.
TEST_F(AppTest, TheGeneratorComesBackAfterAMeasurementAndTheButtonsShowWhatPlays) {
  Create();
  HoldingWindows windows;
  Window().SetMeasureWindows(&windows);
  Window().BtnWOutOpenClick();
  Window().LabEditFr1Change("1000");
  Window().LabEditFr1Done();
  Window().LabEditFr2Change("3000");
  Window().LabEditFr2Done();
  Window().TrBarVolumeChange(40000);
  Window().Timer100msTimer();
  WaveOut& out = workbench_->Out();

  const struct {
    const char* Name;
    bool ByMenu;  // opened from the menu with a mode, or a run that starts in its window
  } cases[] = {{"localization", true}, {"report", false}};
  for (const auto& c : cases) {
    if (c.ByMenu) {
      MeasureWindowEntry entry;
      entry.Mode = GeneratorMode::Pulses;
      Window().MeasureMenuClick(entry, 0);
    } else {
      windows.Only.Holds = true;
      auto lock = workbench_->GetEngine().Lock();
      SetGeneratorMode(State(), GeneratorMode::Pulses);
    }
    {
      auto lock = workbench_->GetEngine().Lock();
      State().FreqL = State().FreqR = 10;
      out.SetPlaybackVolume(State(), 20000);
    }
    // One tick is enough for the buttons and bars to follow the pulse mode in the state.
    Window().Timer100msTimer();
    EXPECT_TRUE(View().PulseButton.Checked && !View().SineButton.Checked) << c.Name;
    EXPECT_TRUE(View().ShiftBar.Enabled && !View().FreqBar1.Enabled) << c.Name;
    EXPECT_EQ(State().FreqL, 10.0f) << c.Name << ": kept while measuring";

    // Releasing the hold: on the next tick the user's sine mode, 1000 and 3000 Hz and volume 40000
    // come back, in the state and in the view.
    windows.Only.Holds = false;
    Window().Timer100msTimer();
    EXPECT_TRUE(State().SineMode()) << c.Name;
    EXPECT_TRUE(View().SineButton.Checked && !View().PulseButton.Checked) << c.Name;
    EXPECT_EQ(State().FreqL, 1000.0f) << c.Name;
    EXPECT_EQ(State().FreqR, 3000.0f) << c.Name;
    EXPECT_EQ(View().FreqEdit2.Text, "3000") << c.Name;
    EXPECT_EQ(out.GetPlaybackVolume(State()), 40000) << c.Name;
    EXPECT_EQ(View().VolumeBar.Position, 40000) << c.Name;
  }
  // Cleared before `windows`, a local, is destroyed at the end of the test.
  Window().SetMeasureWindows(nullptr);
}

TEST_F(AppTest, WithoutAProgramToOpenThemTheManualAndFolderAreNamedForTheUser) {
  Create();
  // With no viewer found, both commands still record their path in Opened, and each adds a message
  // naming that path.
  desktop_.ViewerFound = false;
  Window().menuHelpContentsClick();
  Window().ExploreOutputFolder();
  ASSERT_EQ(desktop_.Opened.size(), 2u);
  ASSERT_EQ(prompter_.Messages.size(), 2u);
  EXPECT_EQ(prompter_.Messages[0], "No program was found to open the manual. Open it by hand:\n" + desktop_.Opened[0]);
  EXPECT_EQ(prompter_.Messages[1],
            "No program was found to open the output folder. Open it by hand:\n" + desktop_.Opened[1]);
  desktop_.ViewerFound = true;
  Window().menuHelpContentsClick();
  // With a viewer found, the manual opens without a further message.
  EXPECT_EQ(prompter_.Messages.size(), 2u);
}

}  // namespace
}  // namespace brevanto::test
