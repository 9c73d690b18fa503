#pragma once
// The microphone localization test without its window: the speed box, the
// pulse measurement and delay text of the main refresh, whether pulses were
// heard at all, and the 100 ms position update.

#include <string>

#include "engine/Engine.h"
#include "engine/Measurements.h"
#include "engine/Prompter.h"
#include "files/NumberFormat.h"

namespace brevanto {

// What the localization measured and worked out: whether it runs, the
// pulses of the recording device's latest block it last looked at, and the
// microphone's position. The localization's own, on the UI thread.
struct LocalizationFigures {
  bool LocalizationOn = false;
  int32_t PulsePeakL = 0, PulsePeakR = 0;
  float PulseDelayMs = 0;
  float MicPosition = 0;  // cm, positive towards the right loudspeaker
};

// MicPosition from the speed of sound (m/s) and the pulse spacing; m/s
// times ms is mm, hence the division by 10.
float UpdateMicPosition(LocalizationFigures& f, float soundSpeed);

// Whether the pulses last measured from the block of `left` and `right`
// are two pulses: each peak stands well above its block's level (a silent
// or noisy recording has none that does), and the spacing lies inside the
// search window, not at its 10 ms limit where a search that found nothing
// ends.
bool PulsesHeard(const LocalizationFigures& f, const Block& left, const Block& right);

class Localization {
 public:
  // `soundSpeed` is the stored setting (Workbench::Settings), which the
  // speed box changes.
  Localization(Engine& engine, float& soundSpeed, Prompter& prompter, FormatSettings format);

  LocalizationFigures& Figures() { return figures_; }

  void Show();
  void Close();
  // Every edit of the speed box; a text that is no number keeps the speed.
  void SpeedTextChanged(const std::string& text);
  // The main 100 ms refresh while the window is shown: measures the pulse
  // spacing in the recording device's latest block, and whether it held
  // pulses, then shows the spacing.
  void Refresh();
  // Shows 20 - PulseDelayMs as it stands; Refresh does this after measuring.
  void ShowDelay();
  // The window's own 100 ms timer; it runs from creation until closed.
  void TimerTick();

  bool TimerEnabled() const { return timerEnabled_; }
  const std::string& SpeedText() const { return speedText_; }
  const std::string& DelayText() const { return delayText_; }
  const std::string& PositionText() const { return positionText_; }
  // From the last Refresh; the figures are shown either way, and beside
  // them "no pulse" when this is false.
  bool Heard() const { return heard_; }

 private:
  Engine& engine_;
  float& soundSpeed_;
  Prompter& prompter_;
  FormatSettings format_;
  LocalizationFigures figures_;
  bool timerEnabled_ = true;
  std::string speedText_ = "340";
  std::string delayText_ = "000";
  std::string positionText_;
  bool heard_ = false;
};

}  // namespace brevanto
