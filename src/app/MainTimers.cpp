// The main window's 100 ms refresh and 500 ms status timer.

#include <filesystem>

#include "app/MainController.h"
#include "files/OutputFolder.h"

namespace brevanto {

void MainController::Timer100msTimer() {
  {
    auto lock = engine_.Lock();
    const int volume = out_.GetPlaybackVolume(State());
    // The device volume runs from 0 to 65535, so dividing by 655.35 gives a percentage: 65535
    // shows 100% and 32768 about 50%.
    view_.VolumeText = Fixed(volume / 655.35, 4, 0) + "%";
  }
  // Each panel's refresh takes the engine lock only for its snapshot, so this loop must run with
  // the lock released.
  for (int panel = 1; panel <= 2; ++panel) plots_.RefreshPanel(engine_, display_, in_.Devices(), panel);

  {
    auto lock = engine_.Lock();
    view_.LengthText = recorder_.RefreshRecordLength(State());
  }
  // The measurement windows are refreshed with no lock held, and the steps below depend on whether
  // one is sweeping and whether any of them holds the generator.
  const bool sweeping = measureWindows_ && RefreshMeasureWindows(*measureWindows_);
  const bool measuring = measureWindows_ && MeasureWindowsHoldGenerator(*measureWindows_);

  auto lock = engine_.Lock();
  SignalState& s = State();
  // The user's generator is restored first, so the mode buttons then show the mode that actually
  // plays.
  KeepOrRestoreGenerator(measuring);
  ShowGeneratorMode(s.Mode());
  ShowLevels(s, 1, view_.MeterGen1, view_.MeterGen2);
  // During a sweep the status timer shows the recording levels, in step with its sweep.
  if (!sweeping) ShowLevels(s, 2, view_.MeterRec1, view_.MeterRec2);

  const std::string left = Fixed(s.FreqL, 6, 0), right = Fixed(s.FreqR, 6, 0);
  view_.MeterFreq1.Text = left;
  view_.MeterFreq2.Text = right;
  SetFreqEditText(1, left);
  SetFreqEditText(2, right);

  // The pulse shift and widths are kept in samples and shown in milliseconds, the shift with two
  // decimals and the widths with three.
  view_.ShiftEdit.Text = Fixed(s.PulseShift * MsPerSample, 6, 2);
  view_.WidthEdit1.Text = Fixed(s.PulseWidthL * MsPerSample, 6, 3);
  view_.WidthEdit2.Text = Fixed(s.PulseWidthR * MsPerSample, 6, 3);
}

// Levels in dB with one decimal, or amplitudes without decimals.
void MainController::ShowLevels(const SignalState& s, int slot, EditView& left, EditView& right) {
  if (display_.LevelInDb) {
    left.Text = Fixed(s.ToneDbL[slot], 6, 1);
    right.Text = Fixed(s.ToneDbR[slot], 6, 1);
  } else {
    left.Text = Fixed(s.ToneAmpL[slot], 6, 0);
    right.Text = Fixed(s.ToneAmpR[slot], 6, 0);
  }
}

void MainController::TimerStatusTimer() {
  // Flipped on every tick, so at 500 ms per tick the blink phase completes a full cycle each
  // second.
  display_.BlinkPhase = !display_.BlinkPhase;
  {
    auto lock = engine_.Lock();
    SignalState& s = State();
    CheckRecordingDeviceCount(s);
    CheckPlaybackDeviceCount(s);
    if (s.FreqL == 0) s.PhaseL = 0;
    if (s.FreqR == 0) s.PhaseR = 0;
    ForgetVanishedRecording(s);
  }
  // When the measurement windows' tick says so, the recording meters are shown here; these are the
  // ones the 100 ms timer skips while sweeping.
  if (measureWindows_ && TickMeasureWindows(*measureWindows_)) {
    auto lock = engine_.Lock();
    ShowLevels(State(), 2, view_.MeterRec1, view_.MeterRec2);
  }
  auto lock = engine_.Lock();
  ShowDeviceStatus(State());
}

void MainController::CheckRecordingDeviceCount(SignalState& s) {
  const int count = in_.RecordingDeviceCount();
  // If the count is unchanged there is nothing to do; the list is rebuilt only when a device
  // appears or goes.
  if (count == in_.Devices().InDeviceCount) return;
  ListRecordingDevicesLocked();
  // Stored before the message, so one change gives one message.
  in_.Devices().InDeviceCount = count;
  // With neither slot open, the list is refreshed without a message; otherwise both slots are
  // closed and the user is told once.
  if (!s.RecDeviceOpen[1] && !s.RecDeviceOpen[2]) return;
  in_.CloseRecordingDevice(s, 1);
  in_.CloseRecordingDevice(s, 2);
  view_.Panels[1].Selector.OpenButton.Caption = "Open";
  view_.Panels[2].Selector.OpenButton.Caption = "Open";
  prompter_.Message("Number of Input Audio Devices\nhas changed!");
}

void MainController::CheckPlaybackDeviceCount(SignalState& s) {
  const int count = out_.PlaybackDeviceCount();
  // Unlike recording, the playback device is closed and the message shown on any change, whether
  // the device was open or not.
  if (count == out_.Devices().OutDeviceCount) return;
  out_.ClosePlaybackDevice(s);
  view_.Playback.OpenButton.Caption = "Open";
  ListPlaybackDevicesLocked();
  out_.Devices().OutDeviceCount = count;
  prompter_.Message("Number of Output Audio Devices\nhas changed!");
}

void MainController::ForgetVanishedRecording(const RecorderFlags& flags) {
  RecordFiles& files = recorder_.Files();
  if (flags.Recording || files.RecordFilePath.empty()) return;
  std::error_code error;
  // A check that fails counts as present, so the path is forgotten only when the file is surely
  // gone.
  if (std::filesystem::exists(files.RecordFilePath, error) || error) return;
  files.RecordFilePath.clear();
  view_.FileText.clear();
  files.RecordSeconds = 0;
}

void MainController::ShowDeviceStatus(const SignalState& s) {
  if (s.GeneratorOn) view_.Playback.Picture = s.PlaybackOpen ? StatusPicture::DeviceOn : StatusPicture::DeviceOff;

  const std::array<ButtonView*, 3> sources{nullptr, &view_.SourceDev1, &view_.SourceDev2};
  for (int slot = 1; slot <= 2; ++slot) {
    ButtonView& source = *sources[slot];
    view_.Panels[slot].Selector.Picture = s.RecDeviceOpen[slot] ? StatusPicture::DeviceOn : StatusPicture::DeviceOff;
    if (s.RecDeviceOpen[slot]) {
      source.Enabled = true;
      source.Caption = in_.Devices().RecDeviceName[slot];
    } else {
      source.Caption = slot == 1 ? "1-Recording Device" : "2-Recording Device";
      // A closed device's source is unchecked as well, so it cannot stay chosen for recording.
      source.Enabled = source.Checked = false;
    }
  }
  view_.SourceGenerator.Enabled = s.GeneratorOn;
  if (!s.GeneratorOn) view_.SourceGenerator.Checked = false;

  // With no source checked (for example, generator off and both devices closed), Record is
  // disabled and the picture shows the recorder as unavailable.
  const bool chosen = view_.SourceGenerator.Checked || view_.SourceDev1.Checked || view_.SourceDev2.Checked;
  view_.RecordButton.Enabled = chosen;
  // The recorder may also stop on its own (a failed write), so the caption
  // follows its state rather than the last click.
  view_.RecordButton.Caption = s.Recording ? "Stop" : "Record";
  view_.FolderAndSoundCommandsEnabled = !s.Recording;
  if (!chosen)
    view_.RecordPicture = StatusPicture::RecorderUnavailable;
  else
    view_.RecordPicture = s.Recording ? StatusPicture::RecorderRunning : StatusPicture::RecorderReady;
  view_.FolderText = recorder_.Files().OutputFolder;
  view_.StatusText = MissingFolderNotice(recorder_.Files());
}

}  // namespace brevanto
