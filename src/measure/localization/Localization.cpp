#include "measure/localization/Localization.h"

#include <cmath>

#include "files/Settings.h"
#include "measure/DecimalText.h"

namespace brevanto {

namespace {

constexpr float PulseSpacingMs = 20.0f;
// The pulse search looks at most this far either side of 20 ms.
constexpr float SearchLimitMs = 10.0f;
// A peak this many times the block's RMS level is a pulse: white noise
// peaks at about 4 times it over a block, a pulse 20 samples wide of the
// two in a block at more than 10 times.
constexpr double PeakOverRms = 6.0;

bool StandsOut(const Block& block, int peakAt) {
  double sum = 0;
  for (const int16_t v : block) sum += static_cast<double>(v) * v;
  const double rms = std::sqrt(sum / static_cast<double>(block.size()));
  const double peak = std::abs(block[static_cast<size_t>(peakAt)]);
  return peak > 0 && peak >= PeakOverRms * rms;
}

}  // namespace

float UpdateMicPosition(LocalizationFigures& f, float soundSpeed) {
  const float deltaMs = PulseSpacingMs - f.PulseDelayMs;
  f.MicPosition = soundSpeed * 0.5f * deltaMs / 10.0f;
  return f.MicPosition;
}

bool PulsesHeard(const LocalizationFigures& f, const Block& left, const Block& right) {
  // The last sample's worth short of the limit, so rounding can not hide it.
  const bool inside = std::abs(PulseSpacingMs - f.PulseDelayMs) < SearchLimitMs - static_cast<float>(MsPerSample);
  return inside && StandsOut(left, f.PulsePeakL) && StandsOut(right, f.PulsePeakR);
}

Localization::Localization(Engine& engine, float& soundSpeed, Prompter& prompter, FormatSettings format)
    : engine_(engine), soundSpeed_(soundSpeed), prompter_(prompter), format_(std::move(format)) {}

void Localization::Show() {
  timerEnabled_ = true;
  figures_.LocalizationOn = true;
}

void Localization::Close() {
  timerEnabled_ = false;
  figures_.LocalizationOn = false;
}

void Localization::SpeedTextChanged(const std::string& text) {
  speedText_ = text;
  const std::optional<double> speed = ParseDecimalText(text, format_.DecimalSeparator);
  if (!speed) {
    prompter_.Message("'" + text + "' is not a valid floating point value");
    return;
  }
  const std::optional<float> valid = SoundSpeedFrom(*speed);
  if (!valid) {
    prompter_.Message("'" + text + "' is no speed of sound: enter a value " + SoundSpeedRange + ".");
    return;
  }
  soundSpeed_ = *valid;
}

void Localization::Refresh() {
  {
    auto lock = engine_.Lock();
    const SlotAnalysis& a = engine_.State();
    const PulseDelay pulses = MeasurePulseDelay(a.AnalysisL[2], a.AnalysisR[2]);
    figures_.PulsePeakL = pulses.PulsePeakL;
    figures_.PulsePeakR = pulses.PulsePeakR;
    figures_.PulseDelayMs = pulses.PulseDelayMs;
    heard_ = PulsesHeard(figures_, a.AnalysisL[2], a.AnalysisR[2]);
  }
  ShowDelay();
}

void Localization::ShowDelay() { delayText_ = FormatFixed(PulseSpacingMs - figures_.PulseDelayMs, 6, 2, format_); }

void Localization::TimerTick() {
  if (!timerEnabled_) return;
  positionText_ = FormatFixed(UpdateMicPosition(figures_, soundSpeed_), 6, 0, format_);
}

}  // namespace brevanto
