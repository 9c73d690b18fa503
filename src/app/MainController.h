#pragma once
// The main window without the window: its state (MainView) and every
// handler of its controls, menu and timers. The Qt window binds its widgets
// to View() and forwards each user action to the handler of the same name;
// tests call the handlers directly.
//
// Handlers take the engine lock themselves around device, recorder and
// state operations and never hold it while a question or a dialog is open.
// They may throw (an invalid number, a file that cannot be created); the
// caller shows the message and the action ends there (see RunHandler).

#include <array>
#include <optional>
#include <string>

#include "app/Desktop.h"
#include "app/FrequencyMapping.h"
#include "app/MainPlots.h"
#include "app/MainView.h"
#include "app/MeasureWindowEntry.h"
#include "app/Workbench.h"
#include "files/NumberFormat.h"
#include "files/RememberedSettings.h"
#include "graph/GraphState.h"

namespace brevanto {

class MainController {
 public:
  struct Services {
    brevanto::Workbench& Workbench;
    MainPlots& Plots;
    Desktop& Shell;
    std::string HelpFilePath;
  };

  explicit MainController(const Services& services);

  const MainView& View() const { return view_; }
  bool FreqEditGuarded() const { return FreqEditGuard; }
  Workbench& GetWorkbench() { return workbench_; }
  SignalState& State() { return workbench_.GetEngine().State(); }
  // The measurement windows; until they exist their menu items only ask and
  // set the generator mode, and the timers skip their calls.
  void SetMeasureWindows(MeasureWindowSet* windows) { measureWindows_ = windows; }

  // Life cycle. FormCreate ends by putting back what the last run
  // remembered (files/RememberedSettings.h); FormCloseQuery remembers this
  // run's.
  void FormCreate();
  bool FormCloseQuery();
  void FormDestroy();

  // What is remembered of this run as it stands: the generator as the user
  // set it (not as a measurement holds it), the devices chosen, the panels'
  // switches and scales, the level unit and the window's place.
  RememberedSettings Remembered();
  // The Qt window gives its place before it closes, and takes the one the
  // last run left (nothing when none was kept).
  void RememberWindowPlace(const WindowPlace& place) { windowPlace_ = place; }
  const std::optional<WindowPlace>& RememberedWindowPlace() const { return rememberedPlace_; }

  // Devices.
  void BtnAIn1OpenClick() { RecordingOpenClick(1); }
  void BtnAIn2OpenClick() { RecordingOpenClick(2); }
  void CmbBoxAin1Change(int index) { RecordingDeviceChange(1, index); }
  void CmbBoxAin2Change(int index) { RecordingDeviceChange(2, index); }
  void BtnWOutOpenClick();
  void CmbBoxAOutChange(int index);
  void TrBarVolumeChange(int position);
  // An arrow key or wheel notch (1 %) or a page key or groove click (10 %)
  // on the volume bar: the position it moves to.
  int VolumeBarStepTarget(int steps) const { return VolumeBarStep(view_.VolumeBar.Position, steps); }

  // Generator.
  // Typing only checks the text: a refused one is marked in its edit, and
  // the frequency changes when the typing is done (Enter, or the edit left)
  // with a valid text. Until then the refresh leaves the typed text alone.
  void LabEditFr1Change(const std::string& text) { FreqEditTyped(1, text); }
  void LabEditFr2Change(const std::string& text) { FreqEditTyped(2, text); }
  void LabEditFr1Done() { FreqEditDone(1); }
  void LabEditFr2Done() { FreqEditDone(2); }
  void TrBarFr1Change(int position);
  void TrBarFr2Change(int position);
  void TrBarP1WidthChange(int position);
  void TrBarP2WidthChange(int position);
  void TrBarTShiftChange(int position);
  // A click on a mode button always selects its mode, also when the button
  // is the checked one: the measurement windows set the mode without
  // moving the buttons, so the checked one need not be the mode playing.
  void RBtnSineClick();
  void RBtnWhiteNoiseClick();
  void RBtnPulseClick();

  // Display switches and scales (panel 1 or 2).
  void ChBoxSplitClick(int panel, bool checked);
  void ChBoxLnClick(int panel, bool checked);
  void ChBoxDBClick(bool checked);
  void AnalyserWindowClick(SpectrumWindow window);
  // Options > Analyser Size: one of AnalyserSizes; any other is ignored.
  void AnalyserSizeClick(int points);
  void TBarAXChange(int panel, int position);
  void TBarAYChange(int panel, int position);
  void TBarFXChange(int panel, int position);
  void TBarFYChange(int panel, int position);

  // Recorder.
  void RBtnSourceClick(int source);  // 0 generator, 1 and 2 the recording device slots
  void BtnRecordClick();
  void BrowseForOutputFolder();
  void ExploreOutputFolder();

  // Menu.
  // The item of the window table's `line`: the device question when the
  // entry needs the devices (No opens nothing), its generator mode, then the
  // window.
  void MeasureMenuClick(const MeasureWindowEntry& entry, size_t line);
  void menuPlaybackDeviceClick();
  void menuSoundDeviceClick();
  void menuColor1Click();
  void menuHelpContentsClick();

  // Timers.
  void Timer100msTimer();
  void TimerStatusTimer();

 private:
  void ShowDefaults();
  void FreqEditTyped(int channel, const std::string& text);
  void FreqEditDone(int channel);
  // The mode buttons follow the mode that plays, whoever set it.
  void ShowGeneratorMode(GeneratorMode mode);
  // The generator as the user set it is kept while no measurement holds it,
  // and put back when the last one lets it go.
  void KeepOrRestoreGenerator(bool measuring);
  void KeepUserGenerator(const SignalState& s);
  // Opens `path` in the desktop's viewer, or says where it is when nothing can.
  void OpenOrSayWhere(const std::string& path, const std::string& what);
  void ListRecordingDevicesLocked();
  void ListPlaybackDevicesLocked();
  void ShowRecordingDevices();
  void ShowPlaybackDevices();
  void ScaleBarChange(int panel, int position, BarView AnalyserPanelView::*bar, PlotScale scale);
  void RecordingOpenClick(int slot);
  void RecordingDeviceChange(int slot, int index);
  void OpenPlaybackLocked(SignalState& s);
  // A generator mode's radio button was clicked: it becomes the only checked
  // one, and every generator control is disabled for the mode to enable its own.
  void CheckModeButton(ButtonView& button);
  void DisableGeneratorControls();
  void EnableSineControls();
  void EnablePulseControls();
  bool ConfirmMeasureDevices();

  // The same handlers with the engine lock already held, for the changes
  // one control's handler makes to another control.
  void FreqEditChangeLocked(int channel, const std::string& text);
  void FreqBarChangeLocked(int channel, int position);
  void VolumeBarChangeLocked(int position);
  void SetFreqEditText(int channel, const std::string& text);
  void SetFreqBarPosition(int channel, int position);
  void SetVolumeBarPosition(int position);
  // Sets a channel's frequency and moves its bar without the bar changing it.
  void SetFrequencyLocked(int channel, float hz);
  void RestoreRemembered(const RememberedSettings& r);

  void ShowLevels(const SignalState& s, int slot, EditView& left, EditView& right);
  void ShowDeviceStatus(const SignalState& s);
  void CheckRecordingDeviceCount(SignalState& s);
  void CheckPlaybackDeviceCount(SignalState& s);
  void ForgetVanishedRecording(const RecorderFlags& flags);
  void StartSoundSettings(const std::string& tab);
  std::string Fixed(double value, int precision, int decimals) const;

  Workbench& workbench_;
  Engine& engine_;
  WaveIn& in_;
  WaveOut& out_;
  Recorder& recorder_;
  DisplaySettings& display_;
  MainPlots& plots_;
  Desktop& shell_;
  Prompter& prompter_;
  std::string helpFilePath_;
  MeasureWindowSet* measureWindows_ = nullptr;
  FormatSettings format_;
  MainView view_;
  // Set while a frequency edit's change handler runs: the bar it moves
  // then leaves the frequency alone.
  bool FreqEditGuard = false;
  // A frequency edit holds text being typed (1, 2; 0 unused).
  std::array<bool, 3> freqTyping_{};
  struct GeneratorSetting {
    GeneratorMode Mode = GeneratorMode::Sine;
    float FreqL = 0, FreqR = 0;
    int Volume = -1;  // the playback device's, when it was open
  };
  GeneratorSetting userGenerator_;
  bool generatorHeld_ = false;
  std::optional<WindowPlace> windowPlace_, rememberedPlace_;
  // The remembered volume, for the playback device when it first opens
  // (which otherwise gives the bar its own volume).
  std::optional<int> rememberedVolume_;
};

}  // namespace brevanto
