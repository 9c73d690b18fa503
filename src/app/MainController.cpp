/*
 * Turns the main window's events into changes of the engine's signal state, the device slots, the
 * display settings and the recorder, and mirrors the results into the view model view_. The event
 * handlers that change SignalState take engine_.Lock() first, and the helpers named ...Locked
 * expect their caller to hold it. FormCreate starts the workbench and fills the view,
 * FormCloseQuery stops recording and closes every device before settings are written, and
 * FormDestroy stops the tick. FreqEditGuard and freqTyping_ keep the frequency edits and bars from
 * overwriting each other. userGenerator_ holds the generator the user set while a measurement
 * drives it, so it can be put back afterwards.
 */
#include "app/MainController.h"

#include <cmath>
#include <filesystem>

#include "app/FrequencyMapping.h"
#include "files/OutputFolder.h"
#include "graph/GraphState.h"

namespace brevanto {

namespace {

// Entry 0 of the caps array holds no device; this bound keeps the listed indices inside the array.
constexpr int MaxListedDevices = CapsRecords - 1;

// Reads caps[1]..caps[count] and stops at the array's last entry, so a system reporting more
// devices than the array holds lists only those that fit; a count of 0 gives an empty list.
std::vector<std::string> DeviceNames(const std::array<DeviceCaps, CapsRecords>& caps, int count) {
  std::vector<std::string> names;
  for (int d = 1; d <= count && d <= MaxListedDevices; ++d) names.push_back(caps[d].ProductName);
  return names;
}

// The pulse shift bar moves in steps of 0.5 ms.
constexpr double FramesPerShiftStep = SampleRateHz * 0.5 / 1000;

// A renewed list keeps showing the chosen device while it is still listed.
void ShowDeviceList(DeviceSelectorView& selector, std::vector<std::string> items, int chosen) {
  selector.Items = std::move(items);
  // An index outside the new list, such as 3 with two items, leaves no entry selected (-1) instead
  // of pointing past the list.
  selector.CurrentIndex = chosen >= 0 && chosen < static_cast<int>(selector.Items.size()) ? chosen : -1;
}

}  // namespace

// Every collaborator comes from services; the workbench supplies the engine, both device layers,
// the recorder, the display settings and the prompter.
MainController::MainController(const Services& services)
    : workbench_(services.Workbench),
      engine_(services.Workbench.GetEngine()),
      in_(services.Workbench.In()),
      out_(services.Workbench.Out()),
      recorder_(services.Workbench.GetRecorder()),
      display_(services.Workbench.Display()),
      plots_(services.Plots),
      shell_(services.Shell),
      prompter_(services.Workbench.GetPrompter()),
      helpFilePath_(services.HelpFilePath) {
  // Panel 1 shows the generator rather than a device selector, as DisableGeneratorControls also
  // sets.
  view_.Panels[1].Selector.Visible = false;
  // This caption holds only until FormCreate, which sets it to "Close" after start-up.
  view_.Panels[2].Selector.OpenButton.Caption = "Open";
}

// ---------------------------------------------------------------- life cycle

void MainController::FormCreate() {
  // The live display reads no device times; the report's window asks for
  // timed streams while it is open.
  workbench_.UseTimedStreams(false);
  // Start-up comes before the device lists are shown, since they are filled from what in_ and out_
  // hold.
  workbench_.StartUp(StartUpSteps{});  // the window takes every step
  ShowDefaults();
  ShowRecordingDevices();
  // Start-up tried the recording device of slot 2; the button reads "Close"
  // whether the device opened or not.
  view_.Panels[2].Selector.OpenButton.Caption = "Close";
  ShowPlaybackDevices();
  // Fixed formats numbers with these settings, so they must be loaded before any value is shown.
  format_ = LoadFormatSettings();
  view_.Caption = "Brevanto";
  {
    auto lock = engine_.Lock();
    // The recorder's file state is read under the lock, like every other access to it here.
    view_.StatusText = MissingFolderNotice(recorder_.Files());
  }
  RestoreRemembered(ReadRememberedSettings());
}

void MainController::ShowDefaults() {
  DisableGeneratorControls();
  EnableSineControls();
  plots_.ApplyColorScheme(display_);
  view_.DarkBackgroundChecked = plots_.DarkBackgroundChecked();
}

bool MainController::FormCloseQuery() {
  // Taken while the devices are still open, before the block below closes them.
  const RememberedSettings remembered = Remembered();
  {
    auto lock = engine_.Lock();
    SignalState& s = State();
    // A recording left running would keep a header that declares no data.
    recorder_.StopRecording(s);
    in_.CloseRecordingDevice(s, 1);
    in_.CloseRecordingDevice(s, 2);
    out_.ClosePlaybackDevice(s);
  }
  // Settings are written after the lock is released; only device and recorder work needs it.
  workbench_.WriteStoredSettings();
  WriteRememberedSettings(remembered, prompter_);
  // Closing is never refused.
  return true;
}

// The tick stops only here, after FormCloseQuery has already closed the devices.
void MainController::FormDestroy() { workbench_.StopTick(); }

// ---------------------------------------------------------------- devices

void MainController::ListRecordingDevicesLocked() {
  // Caller holds the engine lock; the lists are read first and then shown.
  in_.ListRecordingDevices();
  ShowRecordingDevices();
}

void MainController::ShowRecordingDevices() {
  const RecordingDevices& devices = in_.Devices();
  const int count = in_.RecordingDeviceCount();
  // Both slots show the same device list, each with its own chosen index.
  for (int slot = 1; slot <= 2; ++slot) {
    const int chosen = slot == 1 ? devices.RecDeviceIndex1 : devices.RecDeviceIndex2;
    ShowDeviceList(view_.Panels[slot].Selector, DeviceNames(devices.InCaps, count), chosen);
  }
}

void MainController::ListPlaybackDevicesLocked() {
  out_.ListPlaybackDevices();
  ShowPlaybackDevices();
}

void MainController::ShowPlaybackDevices() {
  const PlaybackDevices& devices = out_.Devices();
  ShowDeviceList(view_.Playback, DeviceNames(devices.OutCaps, out_.PlaybackDeviceCount()), devices.PlaybackDeviceIndex);
}

void MainController::RecordingOpenClick(int slot) {
  auto lock = engine_.Lock();
  SignalState& s = State();
  ButtonView& button = view_.Panels[slot].Selector.OpenButton;
  if (s.RecDeviceOpen[slot]) {
    in_.CloseRecordingDevice(s, slot);
    button.Caption = "Open";
    return;
  }
  // The caption changes before the open, so a refused open still reads "Close"; the device layer
  // tells the user of the refusal itself.
  button.Caption = "Close";
  RecordingDevices& devices = in_.Devices();
  // The count is read again right before opening so the device layer sees the number the system
  // reports now.
  devices.InDeviceCount = in_.RecordingDeviceCount();
  in_.OpenRecordingDevice(s, slot, slot == 1 ? devices.RecDeviceIndex1 : devices.RecDeviceIndex2);
}

// The new index is remembered even for a closed slot; an open slot is closed and reopened on the
// new device, a closed one stays closed.
void MainController::RecordingDeviceChange(int slot, int index) {
  auto lock = engine_.Lock();
  SignalState& s = State();
  view_.Panels[slot].Selector.CurrentIndex = index;
  RecordingDevices& devices = in_.Devices();
  (slot == 1 ? devices.RecDeviceIndex1 : devices.RecDeviceIndex2) = index;
  if (!s.RecDeviceOpen[slot]) return;
  in_.CloseRecordingDevice(s, slot);
  in_.OpenRecordingDevice(s, slot, index);
}

void MainController::BtnWOutOpenClick() {
  auto lock = engine_.Lock();
  SignalState& s = State();
  if (s.PlaybackOpen) {
    out_.ClosePlaybackDevice(s);
    view_.Playback.OpenButton.Caption = "Open";
    return;
  }
  // As with recording, the caption reads "Close" even when the open is refused.
  view_.Playback.OpenButton.Caption = "Close";
  OpenPlaybackLocked(s);
}

void MainController::CmbBoxAOutChange(int index) {
  auto lock = engine_.Lock();
  SignalState& s = State();
  view_.Playback.CurrentIndex = index;
  out_.Devices().PlaybackDeviceIndex = index;
  if (!s.PlaybackOpen) return;
  out_.ClosePlaybackDevice(s);
  OpenPlaybackLocked(s);
}

void MainController::OpenPlaybackLocked(SignalState& s) {
  out_.OpenPlaybackDevice(s, out_.Devices().PlaybackDeviceIndex);
  // A refused open leaves the volume bar and any remembered volume untouched, so the next
  // successful open can still use it.
  if (!s.PlaybackOpen) return;
  // The bar takes the device's own volume, and moving it applies that
  // volume to both channels; on the run's first open a remembered volume
  // goes to the device instead.
  if (rememberedVolume_) {
    // The remembered volume is used once and then dropped, so later opens show the device's own
    // volume.
    view_.VolumeBar.Position = *rememberedVolume_;
    VolumeBarChangeLocked(*rememberedVolume_);
    rememberedVolume_.reset();
    return;
  }
  // Through SetVolumeBarPosition the device's volume is written back only when the bar actually
  // moves.
  SetVolumeBarPosition(out_.GetPlaybackVolume(s));
}

void MainController::TrBarVolumeChange(int position) {
  auto lock = engine_.Lock();
  view_.VolumeBar.Position = position;
  VolumeBarChangeLocked(position);
}

// Caller holds the engine lock; positions are the device's 0..65535 volume.
void MainController::VolumeBarChangeLocked(int position) { out_.SetPlaybackVolume(State(), position); }

void MainController::SetVolumeBarPosition(int position) {
  if (view_.VolumeBar.Position == position) return;
  view_.VolumeBar.Position = position;
  VolumeBarChangeLocked(position);
}

// ---------------------------------------------------------------- generator

void MainController::FreqEditTyped(int channel, const std::string& text) {
  // Only records the text and its problem; no lock is taken and the frequency is not changed until
  // FreqEditDone.
  EditView& edit = channel == 1 ? view_.FreqEdit1 : view_.FreqEdit2;
  edit.Text = text;
  (channel == 1 ? view_.FreqProblem1 : view_.FreqProblem2) = TypedFrequencyProblem(text);
  freqTyping_[static_cast<size_t>(channel)] = true;
}

void MainController::FreqEditDone(int channel) {
  EditView& edit = channel == 1 ? view_.FreqEdit1 : view_.FreqEdit2;
  bool& typing = freqTyping_[static_cast<size_t>(channel)];
  // A refused text stays marked (and the frequency as it was) until mended,
  // or until the bar sets a frequency.
  if (!typing || !(channel == 1 ? view_.FreqProblem1 : view_.FreqProblem2).empty()) return;
  // Cleared before applying, so the refresh may write into the edit again.
  typing = false;
  auto lock = engine_.Lock();
  FreqEditChangeLocked(channel, edit.Text);
}

// Called from FreqEditDone and from the refresh through SetFreqEditText; a refused text leaves the
// frequency as it was.
void MainController::FreqEditChangeLocked(int channel, const std::string& text) {
  // Only the refresh writes a text that may be refused: a frequency a
  // measurement set beyond the edits' range, which stays as it is.
  if (!TypedFrequencyProblem(text).empty()) return;
  SetFrequencyLocked(channel, ParseTypedFrequency(text));
}

// The guard stops the bar from replacing the exact typed frequency with its coarse one: 1000 Hz
// places the bar at round(31.623 / 0.51429) = 61, and position 61 would give 10 * trunc(31.372^2 *
// 0.1) = 980 Hz.
void MainController::SetFrequencyLocked(int channel, float hz) {
  FreqEditGuard = true;
  (channel == 1 ? State().FreqL : State().FreqR) = hz;
  SetFreqBarPosition(channel, BarPositionOfFrequency(hz));
  FreqEditGuard = false;
}

void MainController::TrBarFr1Change(int position) {
  auto lock = engine_.Lock();
  view_.FreqBar1.Position = position;
  // A user's bar move goes straight to FreqBarChangeLocked, which sets the bar's own frequency.
  FreqBarChangeLocked(1, position);
}

void MainController::TrBarFr2Change(int position) {
  auto lock = engine_.Lock();
  view_.FreqBar2.Position = position;
  FreqBarChangeLocked(2, position);
}

// With the typing flag and problem cleared, the edit no longer holds back the refresh's text.
void MainController::FreqBarChangeLocked(int channel, int position) {
  SignalState& s = State();
  if (FreqEditGuard) return;
  (channel == 1 ? s.FreqL : s.FreqR) = FrequencyOfBarPosition(position);
  // The bar's frequency replaces whatever was being typed.
  freqTyping_[static_cast<size_t>(channel)] = false;
  (channel == 1 ? view_.FreqProblem1 : view_.FreqProblem2).clear();
}

void MainController::SetFreqEditText(int channel, const std::string& text) {
  EditView& edit = channel == 1 ? view_.FreqEdit1 : view_.FreqEdit2;
  // While the user is typing, the refresh leaves the edit alone so the text being typed is not
  // overwritten.
  if (edit.Text == text || freqTyping_[static_cast<size_t>(channel)]) return;
  edit.Text = text;
  // An accepted text sets the frequency exactly, as typing it would.
  FreqEditChangeLocked(channel, text);
}

void MainController::SetFreqBarPosition(int channel, int position) {
  BarView& bar = channel == 1 ? view_.FreqBar1 : view_.FreqBar2;
  // An unchanged position does nothing, so FreqBarChangeLocked runs only when the bar moves.
  if (bar.Position == position) return;
  bar.Position = position;
  FreqBarChangeLocked(channel, position);
}

void MainController::TrBarP1WidthChange(int position) {
  auto lock = engine_.Lock();
  view_.WidthBar1.Position = position;
  // The bar's position is stored as the pulse width without scaling.
  State().PulseWidthL = position;
}

void MainController::TrBarP2WidthChange(int position) {
  auto lock = engine_.Lock();
  view_.WidthBar2.Position = position;
  State().PulseWidthR = position;
}

void MainController::TrBarTShiftChange(int position) {
  auto lock = engine_.Lock();
  view_.ShiftBar.Position = position;
  // The position counts half-millisecond steps, converted to frames and rounded to the nearest
  // whole frame.
  State().PulseShift = static_cast<int32_t>(std::nearbyint(position * FramesPerShiftStep));
}

// Disables every generator control; callers enable the ones their mode uses.
void MainController::DisableGeneratorControls() {
  for (EditView* e : {&view_.FreqEdit1, &view_.FreqEdit2, &view_.ShiftEdit, &view_.WidthEdit1, &view_.WidthEdit2})
    e->Enabled = false;
  for (BarView* b : {&view_.FreqBar1, &view_.FreqBar2, &view_.ShiftBar, &view_.WidthBar1, &view_.WidthBar2})
    b->Enabled = false;
  view_.Panels[1].Selector.Visible = false;
  view_.Panels[1].GeneratorLabelVisible = true;
}

void MainController::EnableSineControls() {
  view_.FreqEdit1.Enabled = view_.FreqEdit2.Enabled = true;
  view_.FreqBar1.Enabled = view_.FreqBar2.Enabled = true;
}

void MainController::EnablePulseControls() {
  for (EditView* e : {&view_.ShiftEdit, &view_.WidthEdit1, &view_.WidthEdit2}) e->Enabled = true;
  for (BarView* b : {&view_.ShiftBar, &view_.WidthBar1, &view_.WidthBar2}) b->Enabled = true;
}

// Leaves exactly one mode button checked, then disables all controls; noise keeps them all
// disabled.
void MainController::CheckModeButton(ButtonView& button) {
  for (ButtonView* mode : {&view_.SineButton, &view_.WhiteNoiseButton, &view_.PulseButton}) {
    mode->Checked = mode == &button;
  }
  DisableGeneratorControls();
}

void MainController::ShowGeneratorMode(GeneratorMode mode) {
  ButtonView* button = mode == GeneratorMode::Sine     ? &view_.SineButton
                       : mode == GeneratorMode::Noise  ? &view_.WhiteNoiseButton
                       : mode == GeneratorMode::Pulses ? &view_.PulseButton
                                                       : nullptr;
  // A mode with no button, or one already shown, changes nothing, so repeated calls do not reset
  // the controls.
  if (!button || button->Checked) return;
  CheckModeButton(*button);
  if (mode == GeneratorMode::Sine) EnableSineControls();
  if (mode == GeneratorMode::Pulses) EnablePulseControls();
}

// While measuring, only marks the generator as held; once measuring ends, a held generator gets
// the user's mode, frequencies and volume back, and the current setting becomes the user's.
void MainController::KeepOrRestoreGenerator(bool measuring) {
  SignalState& s = State();
  if (measuring) {
    generatorHeld_ = true;
    return;
  }
  if (generatorHeld_) {
    generatorHeld_ = false;
    const GeneratorSetting& g = userGenerator_;
    if (s.Mode() != g.Mode) {
      // Going back to sine resets both phases, as choosing sine by hand does.
      if (g.Mode == GeneratorMode::Sine) s.PhaseL = s.PhaseR = 0;
      SetGeneratorMode(s, g.Mode);
    }
    s.FreqL = g.FreqL;
    s.FreqR = g.FreqR;
    // The volume is restored only with playback open, a volume kept (-1 means none) and a
    // different one on the device now.
    if (s.PlaybackOpen && g.Volume >= 0 && out_.GetPlaybackVolume(s) != g.Volume) {
      out_.SetPlaybackVolume(s, g.Volume);
      view_.VolumeBar.Position = g.Volume;
    }
  }
  KeepUserGenerator(s);
}

void MainController::KeepUserGenerator(const SignalState& s) {
  // Volume -1 marks that no playback device was open, so restoring skips the volume.
  userGenerator_ = {s.Mode(), s.FreqL, s.FreqR, s.PlaybackOpen ? out_.GetPlaybackVolume(s) : -1};
}

void MainController::RBtnSineClick() {
  auto lock = engine_.Lock();
  CheckModeButton(view_.SineButton);
  SignalState& s = State();
  EnableSineControls();
  // Phases are reset before the switch, so the sine starts from phase 0.
  s.PhaseL = s.PhaseR = 0;
  SetGeneratorMode(s, GeneratorMode::Sine);
}

void MainController::RBtnWhiteNoiseClick() {
  auto lock = engine_.Lock();
  CheckModeButton(view_.WhiteNoiseButton);
  SetGeneratorMode(State(), GeneratorMode::Noise);
  // Moving the bar to 0 also sets the device volume to 0 when the bar was elsewhere.
  SetVolumeBarPosition(0);
}

void MainController::RBtnPulseClick() {
  auto lock = engine_.Lock();
  CheckModeButton(view_.PulseButton);
  SignalState& s = State();
  EnablePulseControls();
  SetGeneratorMode(s, GeneratorMode::Pulses);
  // Pulses put both panels' time scale at 1, and panel 1's bar is moved to match when it shows
  // another position.
  SetPlotScale(display_, 1, 1, PlotScale::TimeScale);
  SetPlotScale(display_, 2, 1, PlotScale::TimeScale);
  if (view_.Panels[1].TimeScaleBar.Position != 1) {
    view_.Panels[1].TimeScaleBar.Position = 1;
    SetPlotScale(display_, 1, 1, PlotScale::TimeScale);
  }
}

// ---------------------------------------------------------------- display switches

void MainController::ChBoxSplitClick(int panel, bool checked) {
  view_.Panels[panel].SplitBox.Checked = checked;
  display_.SplitChannels[panel] = checked;
}

void MainController::ChBoxLnClick(int panel, bool checked) {
  view_.Panels[panel].LnBox.Checked = checked;
  display_.LogSpectrum[panel] = checked;
}

void MainController::ChBoxDBClick(bool checked) {
  view_.DbBox.Checked = checked;
  display_.LevelInDb = checked;
  // One caption serves all four meter edits.
  const std::string caption = SetLevelUnitCaptions(checked);
  for (EditView* e : {&view_.MeterGen1, &view_.MeterGen2, &view_.MeterRec1, &view_.MeterRec2}) e->Label = caption;
}

void MainController::AnalyserWindowClick(SpectrumWindow window) {
  view_.AnalyserWindow = window;
  display_.AnalyserWindow = window;
}

void MainController::AnalyserSizeClick(int points) {
  // A size the analyser does not accept is ignored, leaving view and display as they were.
  if (!IsAnalyserSize(points)) return;
  view_.AnalyserSize = points;
  display_.AnalyserSize = points;
}

void MainController::TBarAXChange(int panel, int position) {
  ScaleBarChange(panel, position, &AnalyserPanelView::TimeScaleBar, PlotScale::TimeScale);
}

void MainController::TBarAYChange(int panel, int position) {
  ScaleBarChange(panel, position, &AnalyserPanelView::WaveAmpBar, PlotScale::WaveAmpScale);
}

void MainController::TBarFXChange(int panel, int position) {
  ScaleBarChange(panel, position, &AnalyserPanelView::FreqSpanBar, PlotScale::FreqSpan);
}

void MainController::TBarFYChange(int panel, int position) {
  ScaleBarChange(panel, position, &AnalyserPanelView::SpecAmpBar, PlotScale::SpecAmpScale);
}

void MainController::ScaleBarChange(int panel, int position, BarView AnalyserPanelView::*bar, PlotScale scale) {
  (view_.Panels[panel].*bar).Position = position;
  SetPlotScale(display_, panel, position, scale);
}

// ---------------------------------------------------------------- recorder

void MainController::RBtnSourceClick(int source) {
  // Sources 0..2 check exactly one button; any other value unchecks all three.
  view_.SourceGenerator.Checked = source == 0;
  view_.SourceDev1.Checked = source == 1;
  view_.SourceDev2.Checked = source == 2;
}

void MainController::BtnRecordClick() {
  auto lock = engine_.Lock();
  SignalState& s = State();
  const RecordSources sources{view_.SourceGenerator.Checked, view_.SourceDev1.Checked, view_.SourceDev2.Checked};
  recorder_.RecordButtonClick(s, sources);
  const std::string& path = recorder_.Files().RecordFilePath;
  // The view follows the recorder's state after the click, not the click itself, since the
  // recorder may refuse to start.
  if (s.Recording) {
    view_.FileText = std::filesystem::path(path).filename().string();
    view_.RecordPicture = StatusPicture::RecorderRunning;
    view_.RecordButton.Caption = "Stop";
  } else {
    // After a stop the shown name stays unless a path was recorded.
    if (!path.empty()) view_.FileText = std::filesystem::path(path).filename().string();
    view_.RecordPicture = StatusPicture::RecorderReady;
    view_.RecordButton.Caption = "Record";
  }
  // The folder and sound-settings commands also return early on their own while recording.
  view_.FolderAndSoundCommandsEnabled = !s.Recording;
}

void MainController::BrowseForOutputFolder() {
  std::string start;
  {
    auto lock = engine_.Lock();
    if (State().Recording) return;
    RecordFiles& files = recorder_.Files();
    files.PrevOutputFolder = files.OutputFolder;
    start = files.OutputFolder;
  }
  // The dialog runs without the lock, so the engine keeps ticking while it is open.
  const std::optional<std::string> picked = shell_.BrowseForFolder("Browse For Folder", start);
  if (!picked) return;
  auto lock = engine_.Lock();
  RecordFiles& files = recorder_.Files();
  files.OutputFolder = *picked;
  // A folder picked is the user's choice, even the one that stood in.
  if (!files.OutputFolder.empty()) files.MissingOutputFolder.clear();
  // An empty or unchanged folder keeps the last recording's path.
  if (files.OutputFolder.empty() || files.OutputFolder == files.PrevOutputFolder) return;
  // The last recording no longer lies in the output folder.
  files.RecordFilePath.clear();
}

void MainController::ExploreOutputFolder() {
  std::string folder;
  {
    auto lock = engine_.Lock();
    RecordFiles& files = recorder_.Files();
    std::error_code error;
    // A missing folder is replaced by the music folder; MissingOutputFolder keeps only the first
    // missing one, never overwritten by later falls back.
    if (!std::filesystem::is_directory(files.OutputFolder, error)) {
      // The settings keep the user's folder; its disk may come back.
      if (files.MissingOutputFolder.empty()) files.MissingOutputFolder = files.OutputFolder;
      files.OutputFolder = MusicFolderPath();
    }
    folder = files.OutputFolder;
  }
  // Opened outside the lock, since the viewer may take time to start.
  OpenOrSayWhere(folder, "the output folder");
}

// ---------------------------------------------------------------- menu

bool MainController::ConfirmMeasureDevices() {
  // Asks only when the playback device or recording slot 2 is closed; with both open it returns
  // true without asking.
  std::string question;
  {
    auto lock = engine_.Lock();
    const SignalState& s = State();
    // "is not opened" is the question users know, not a slip for "open".
    if (!s.PlaybackOpen) question = "Playback device is not opened!\n";
    if (!s.RecDeviceOpen[2]) question += "Recording device is not opened!\n";
    if (question.empty()) return true;
    question += "Continue?";
  }
  return prompter_.Confirm(question);
}

void MainController::MeasureMenuClick(const MeasureWindowEntry& entry, size_t line) {
  // Declining the question cancels the whole command, so the generator and measure windows stay
  // untouched.
  if (entry.NeedsDevices && !ConfirmMeasureDevices()) return;
  if (entry.Mode) {
    auto lock = engine_.Lock();
    // The generator as it stands is the one to put back afterwards, unless
    // another measurement holds it already.
    if (!generatorHeld_) KeepUserGenerator(State());
    // The generator counts as held only when measure windows exist to release it later.
    generatorHeld_ = generatorHeld_ || measureWindows_;
    SetGeneratorMode(State(), *entry.Mode);
  }
  if (measureWindows_) measureWindows_->Show(line);
}

void MainController::menuPlaybackDeviceClick() { StartSoundSettings("--tab=3"); }

void MainController::menuSoundDeviceClick() { StartSoundSettings("--tab=4"); }

// Refused while recording; the tab goes to the program as its single argument.
void MainController::StartSoundSettings(const std::string& tab) {
  {
    auto lock = engine_.Lock();
    if (State().Recording) return;
  }
  const std::string program = shell_.FindProgram("pavucontrol");
  if (program.empty()) {
    prompter_.Message(
        "The sound settings open in the PulseAudio Volume Control, which is not installed.\n"
        "Install the package \"pavucontrol\" to use this command.");
    return;
  }
  // FindProgram's full path is used, so the program started is the one found on PATH.
  shell_.StartProgram(program, {tab});
}

void MainController::menuColor1Click() {
  plots_.ToggleColorScheme(display_);
  // The menu's check mark follows the scheme the plots now use, whichever it toggled to.
  view_.DarkBackgroundChecked = plots_.DarkBackgroundChecked();
}

void MainController::menuHelpContentsClick() { OpenOrSayWhere(helpFilePath_, "the manual"); }

void MainController::OpenOrSayWhere(const std::string& path, const std::string& what) {
  // When the desktop has no program for the path, the user is told the path to open by hand.
  if (shell_.OpenWithViewer(path)) return;
  prompter_.Message("No program was found to open " + what + ". Open it by hand:\n" + path);
}

std::string MainController::Fixed(double value, int precision, int decimals) const {
  // Uses the format settings loaded in FormCreate.
  return FormatFixed(value, precision, decimals, format_);
}

}  // namespace brevanto
