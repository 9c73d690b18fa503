#pragma once
// The microphone localization test without its window: the speed box, the
// pulse measurement and delay text of the main refresh, and the 100 ms
// position update.

#include <string>

#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "files/NumberFormat.h"

namespace brevanto {

// MicPosition (cm, positive towards the right loudspeaker) from SoundSpeed
// (m/s) and the pulse spacing; m/s times ms is mm, hence the division by 10.
// The caller holds the engine lock.
float UpdateMicPosition(SignalState& s);

// Whether the recording device's latest block holds a pulse on each
// channel: its peak stands at least 20 dB above the channel's median
// magnitude (the noise between pulses) and above -60 dB of full scale.
// Without them the delay measured is that of noise or silence. The caller
// holds the engine lock.
bool PulsesHeard(const SignalState& s);

class Localization {
 public:
  Localization(Engine& engine, Prompter& prompter, FormatSettings format);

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
  // At the last Refresh.
  bool Heard() const { return heard_; }

 private:
  Engine& engine_;
  Prompter& prompter_;
  FormatSettings format_;
  bool timerEnabled_ = true;
  std::string speedText_ = "340";
  std::string delayText_ = "000";
  std::string positionText_;
  bool heard_ = false;
};

}  // namespace brevanto
