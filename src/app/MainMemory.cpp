// What the main window remembers between runs: taken from its state at
// close, put back through its own handlers at start-up, so a remembered
// value goes exactly where the user's click would have put it.

#include <algorithm>
#include <cmath>

#include "app/MainController.h"

namespace brevanto {

namespace {

// The chosen item's text, when one is chosen.
std::optional<std::string> ChosenName(const DeviceSelectorView& selector) {
  const int i = selector.CurrentIndex;
  if (i < 0 || i >= static_cast<int>(selector.Items.size())) return std::nullopt;
  return selector.Items[static_cast<size_t>(i)];
}

// Where `name` is listed; nothing for a device no longer there, which keeps
// the one start-up chose.
std::optional<int> ListedAt(const DeviceSelectorView& selector, const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const auto at = std::find(selector.Items.begin(), selector.Items.end(), *name);
  if (at == selector.Items.end()) return std::nullopt;
  return static_cast<int>(at - selector.Items.begin());
}

std::optional<int> InRange(const std::optional<int>& position, PlotScale scale) {
  if (!position || *position < 1 || *position > ScalePositions(scale)) return std::nullopt;
  return position;
}

}  // namespace

RememberedSettings MainController::Remembered() {
  RememberedSettings r;
  {
    auto lock = engine_.Lock();
    const SignalState& s = State();
    // While a measurement holds the generator, the user's own setting is kept aside.
    const GeneratorMode mode = generatorHeld_ ? userGenerator_.Mode : s.Mode();
    if (mode != GeneratorMode::None) r.Mode = mode;
    r.Frequency1 = generatorHeld_ ? userGenerator_.FreqL : s.FreqL;
    r.Frequency2 = generatorHeld_ ? userGenerator_.FreqR : s.FreqR;
  }
  for (std::optional<double>* hz : {&r.Frequency1, &r.Frequency2}) {
    if (!(**hz >= 0 && **hz <= MostFrequencyHz)) hz->reset();
  }
  r.Volume = generatorHeld_ && userGenerator_.Volume >= 0 ? userGenerator_.Volume : view_.VolumeBar.Position;
  r.PlaybackDevice = ChosenName(view_.Playback);
  r.RecordingDevice1 = ChosenName(view_.Panels[1].Selector);
  r.RecordingDevice2 = ChosenName(view_.Panels[2].Selector);
  for (int panel = 1; panel <= 2; ++panel) {
    const AnalyserPanelView& v = view_.Panels[panel];
    r.Panels[static_cast<size_t>(panel - 1)] = {v.SplitBox.Checked,    v.LnBox.Checked,        v.TimeScaleBar.Position,
                                                v.WaveAmpBar.Position, v.FreqSpanBar.Position, v.SpecAmpBar.Position};
  }
  r.LevelInDb = view_.DbBox.Checked;
  r.AnalyserWindow = std::string(SpectrumWindowName(view_.AnalyserWindow));
  r.AnalyserSize = view_.AnalyserSize;
  r.MainWindow = windowPlace_;
  return r;
}

void MainController::RestoreRemembered(const RememberedSettings& r) {
  rememberedPlace_ = r.MainWindow;
  if (const std::optional<int> at = ListedAt(view_.Playback, r.PlaybackDevice)) CmbBoxAOutChange(*at);
  if (const std::optional<int> at = ListedAt(view_.Panels[1].Selector, r.RecordingDevice1)) CmbBoxAin1Change(*at);
  if (const std::optional<int> at = ListedAt(view_.Panels[2].Selector, r.RecordingDevice2)) CmbBoxAin2Change(*at);

  if (r.Mode == GeneratorMode::Noise) RBtnWhiteNoiseClick();
  if (r.Mode == GeneratorMode::Pulses) RBtnPulseClick();
  {
    auto lock = engine_.Lock();
    if (r.Frequency1) SetFrequencyLocked(1, static_cast<float>(*r.Frequency1));
    if (r.Frequency2) SetFrequencyLocked(2, static_cast<float>(*r.Frequency2));
  }
  // The bar shows it now; the playback device takes it when it opens.
  if (r.Volume) {
    TrBarVolumeChange(*r.Volume);
    rememberedVolume_ = r.Volume;
  }

  for (int panel = 1; panel <= 2; ++panel) {
    const RememberedPanel& p = r.Panels[static_cast<size_t>(panel - 1)];
    if (p.Split) ChBoxSplitClick(panel, *p.Split);
    if (p.Log) ChBoxLnClick(panel, *p.Log);
    if (const auto at = InRange(p.TimeScale, PlotScale::TimeScale)) TBarAXChange(panel, *at);
    if (const auto at = InRange(p.WaveAmp, PlotScale::WaveAmpScale)) TBarAYChange(panel, *at);
    if (const auto at = InRange(p.FreqSpan, PlotScale::FreqSpan)) TBarFXChange(panel, *at);
    if (const auto at = InRange(p.SpecAmp, PlotScale::SpecAmpScale)) TBarFYChange(panel, *at);
  }
  if (r.LevelInDb) ChBoxDBClick(*r.LevelInDb);
  if (r.AnalyserWindow) {
    if (const std::optional<SpectrumWindow> w = ParseSpectrumWindow(*r.AnalyserWindow)) AnalyserWindowClick(*w);
  }
  if (r.AnalyserSize) AnalyserSizeClick(*r.AnalyserSize);
}

}  // namespace brevanto
