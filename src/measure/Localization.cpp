#include "measure/Localization.h"

#include <cmath>

#include "engine/Measurements.h"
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

float UpdateMicPosition(SignalState& s) {
  const float deltaMs = PulseSpacingMs - s.PulseDelayMs;
  s.MicPosition = s.SoundSpeed * 0.5f * deltaMs / 10.0f;
  return s.MicPosition;
}

bool PulsesHeard(const SignalState& s) {
  // The last sample's worth short of the limit, so rounding can not hide it.
  const bool inside = std::abs(PulseSpacingMs - s.PulseDelayMs) < SearchLimitMs - static_cast<float>(MsPerSample);
  return inside && StandsOut(s.AnalysisL[2], s.PulsePeakL) && StandsOut(s.AnalysisR[2], s.PulsePeakR);
}

Localization::Localization(Engine& engine, Prompter& prompter, FormatSettings format)
    : engine_(engine), prompter_(prompter), format_(std::move(format)) {}

void Localization::Show() {
  timerEnabled_ = true;
  auto lock = engine_.Lock();
  engine_.State().LocalizationOn = true;
}

void Localization::Close() {
  timerEnabled_ = false;
  auto lock = engine_.Lock();
  engine_.State().LocalizationOn = false;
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
  auto lock = engine_.Lock();
  engine_.State().SoundSpeed = *valid;
}

void Localization::Refresh() {
  {
    auto lock = engine_.Lock();
    MeasurePulseDelay(engine_.State());
    heard_ = PulsesHeard(engine_.State());
  }
  ShowDelay();
}

void Localization::ShowDelay() {
  auto lock = engine_.Lock();
  delayText_ = FormatFixed(PulseSpacingMs - engine_.State().PulseDelayMs, 6, 2, format_);
}

void Localization::TimerTick() {
  if (!timerEnabled_) return;
  auto lock = engine_.Lock();
  positionText_ = FormatFixed(UpdateMicPosition(engine_.State()), 6, 0, format_);
}

}  // namespace brevanto
