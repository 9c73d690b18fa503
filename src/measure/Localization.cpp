#include "measure/Localization.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/Measurements.h"
#include "measure/DecimalText.h"

namespace brevanto {

namespace {

constexpr float PulseSpacingMs = 20.0f;
constexpr int PulseOverNoise = 10;  // 20 dB
constexpr int QuietestPulse = 33;   // -60 dB of full scale

bool PulseIn(const Block& block) {
  std::array<int, BlockFramesConst> magnitudes;
  std::transform(block.begin(), block.end(), magnitudes.begin(), [](int16_t v) { return std::abs(int{v}); });
  const auto middle = magnitudes.begin() + magnitudes.size() / 2;
  std::nth_element(magnitudes.begin(), middle, magnitudes.end());
  const int median = *middle;
  const int peak = *std::max_element(middle, magnitudes.end());
  return peak >= QuietestPulse && peak >= PulseOverNoise * median;
}

}  // namespace

bool PulsesHeard(const SignalState& s) { return PulseIn(s.AnalysisL[2]) && PulseIn(s.AnalysisR[2]); }

float UpdateMicPosition(SignalState& s) {
  const float deltaMs = PulseSpacingMs - s.PulseDelayMs;
  s.MicPosition = s.SoundSpeed * 0.5f * deltaMs / 10.0f;
  return s.MicPosition;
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
  auto lock = engine_.Lock();
  engine_.State().SoundSpeed = static_cast<float>(*speed);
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
