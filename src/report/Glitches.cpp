#include "report/Glitches.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/ReportStimulus.h"

namespace brevanto::report {

namespace {

// A break has to stand this far above the residual's usual level, measured
// robustly (1.4826 x the median magnitude is the RMS of Gaussian noise).
constexpr double Margin = 8;
// Rounding to 16 bits alone leaves a residual of about 0.7 LSB RMS.
constexpr double FloorLsb = 4;

double RobustLevel(std::vector<double> magnitudes) {
  if (magnitudes.empty()) return 0;
  auto mid = magnitudes.begin() + static_cast<long>(magnitudes.size() / 2);
  std::nth_element(magnitudes.begin(), mid, magnitudes.end());
  return 1.4826 * *mid;
}

}  // namespace

std::vector<int64_t> FindGlitches(std::span<const double> x, double hz, int rate) {
  std::vector<int64_t> glitches;
  if (x.size() < 3) return glitches;
  const double c = 2 * std::cos(2 * std::numbers::pi * hz / rate);
  const int64_t mergeFrames = rate / 100;
  std::vector<double> residual(x.size() - 2);
  for (size_t n = 2; n < x.size(); ++n) residual[n - 2] = std::abs(x[n] - c * x[n - 1] + x[n - 2]);
  const double limit = std::max(Margin * RobustLevel(residual), FloorLsb / FullScale);
  // One break upsets a few samples; a burst counts once until it has been
  // quiet for mergeFrames.
  int64_t lastOver = -mergeFrames;
  for (size_t i = 0; i < residual.size(); ++i) {
    if (residual[i] <= limit) continue;
    const auto at = static_cast<int64_t>(i + 1);  // the middle of the three samples
    if (at - lastOver >= mergeFrames) glitches.push_back(at);
    lastOver = at;
  }
  return glitches;
}

}  // namespace brevanto::report
