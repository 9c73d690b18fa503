#include "app/FrequencyMapping.h"

#include <cmath>

namespace brevanto {

namespace {
constexpr long double BarScale = 141.43L / 275.0L;
}

float FrequencyOfBarPosition(int position) {
  const long double x = position * BarScale;
  return static_cast<float>(10.0L * std::trunc(x * x * 0.1L));
}

int BarPositionOfFrequency(float frequency) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const long double position = std::nearbyint(std::sqrt(static_cast<long double>(frequency)) / BarScale);
  return position > FrequencyBarMax ? FrequencyBarMax : static_cast<int>(position);
}

}  // namespace brevanto

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace brevanto {

namespace {

// Integer text in the 32-bit range; leading blanks, a sign, then digits only.
bool ParseInteger(const std::string& text, long long& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  return value <= 2147483647LL;
}

}  // namespace

float ParseTypedFrequency(const std::string& text) {
  long long value = 0;
  if (!ParseInteger(text, value)) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  // A negative frequency has no bar position, and one above the maximum would
  // come back from the refresh in scientific notation, which no edit accepts.
  if (value < 0 || value > TypedFrequencyMax)
    throw std::invalid_argument("'" + text + "' is not a valid frequency: enter 0 to " +
                                std::to_string(TypedFrequencyMax) + " Hz");
  return static_cast<float>(value);
}

std::string TypedFrequencyProblem(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) return "Type a frequency from 0 to 22050 Hz";
  try {
    ParseTypedFrequency(text);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return {};
}

int VolumeBarStep(int position, int steps) {
  constexpr double PerPercent = VolumeBarMax / 100.0;
  // A position between two percents counts as the one it moves away from,
  // so the first step lands on the next percent in its direction. Positions
  // of whole percents are rounded, up to half a position (0.0008 %) off.
  constexpr double OnGrid = 0.001;
  const double percent = position / PerPercent;
  const double from = steps > 0 ? std::floor(percent + OnGrid) : std::ceil(percent - OnGrid);
  const double to = std::clamp(from + steps, 0.0, 100.0);
  return static_cast<int>(std::lround(to * PerPercent));
}

}  // namespace brevanto
