// What the band check takes for a resampler's edge: a table of responses,
// from a converter's gentle roll-off to a brick wall, each with the edge it
// must name or none.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "report/BandPower.h"
#include "report/PathChecks.h"

namespace brevanto::test {
namespace {

using report::CurvePoint;

// A Butterworth low-pass of `order` at `cornerHz` as the report's response
// curve gives it: dB against 1 kHz, 24 points an octave from 20 Hz to 20 kHz.
std::vector<CurvePoint> LowPass(int order, double cornerHz) {
  const auto db = [&](double hz) { return -10 * std::log10(1 + std::pow(hz / cornerHz, 2 * order)); };
  std::vector<CurvePoint> curve;
  for (double hz : report::LogFrequencies(20, 20000, 24)) curve.push_back({hz, db(hz) - db(1000)});
  return curve;
}

TEST(SteepEdge, NamesAResamplersEdgeAndNoGentleRollOff) {
  const struct {
    const char* Name;
    std::vector<CurvePoint> Response;
    std::optional<double> EdgeHz;
  } cases[] = {
      {"8th order at 8 kHz", LowPass(8, 8000), 8000},
      {"8th order at 11.025 kHz", LowPass(8, 11025), 11025},
      {"brick wall at 15 kHz", LowPass(32, 15000), 15000},
      {"2nd order at 9 kHz", LowPass(2, 9000), std::nullopt},
      {"4th order at 5 kHz", LowPass(4, 5000), std::nullopt},
      {"6th order at 5 kHz", LowPass(6, 5000), std::nullopt},
      // Steep, but its fall is not seen within the sweep's band.
      {"8th order at 17 kHz", LowPass(8, 17000), std::nullopt},
      {"flat", LowPass(1, 1e9), std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<double> edge = report::SteepEdgeHz(c.Response);
    ASSERT_EQ(edge.has_value(), c.EdgeHz.has_value()) << c.Name << ": " << edge.value_or(0);
    if (edge) {
      EXPECT_NEAR(*edge / *c.EdgeHz, 1, 0.02) << c.Name;
    }
  }
}

TEST(SteepEdge, ANotchThatComesBackUpIsNoEdge) {
  std::vector<CurvePoint> notch = LowPass(1, 1e9);
  for (CurvePoint& p : notch) {
    if (p.Hz > 5000 && p.Hz < 6000) p.Value = -30;
  }
  EXPECT_FALSE(report::SteepEdgeHz(notch));
}

}  // namespace
}  // namespace brevanto::test
