#include "graph/SpectrumWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace brevanto::test {
namespace {

Block Tone(double hz, double amplitude) {
  Block b{};
  for (size_t n = 0; n < b.size(); ++n) {
    b[n] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * (n - 1.0) / 44100)));
  }
  return b;
}

double Db(float magnitude, double reference) { return 20 * std::log10(magnitude / reference); }

// A tone on a bin reads its amplitude through every window; a tone between
// bins leaks far less through Hann and Blackman-Harris than through none,
// which is why a user picks them.
TEST(SpectrumWindow, KeepsAToneOnItsBinAndCutsTheLeakageOfOneBetween) {
  const double binHz = 44100.0 / 4096;
  const struct {
    SpectrumWindow Window;
    double LeakageBelowDb;  // 40 bins from a tone half-way between bins
  } cases[] = {{SpectrumWindow::None, -40}, {SpectrumWindow::Hann, -85}, {SpectrumWindow::BlackmanHarris, -95}};
  for (const auto& c : cases) {
    SpectrumRow onBin{}, between{};
    WindowedMagnitudes(Tone(93 * binHz, 16000), c.Window, onBin);
    EXPECT_NEAR(onBin[93], 16000, 16000 * 0.001) << SpectrumWindowName(c.Window);
    WindowedMagnitudes(Tone(93.5 * binHz, 16000), c.Window, between);
    const double leak = Db(between[133], 16000);
    EXPECT_LT(leak, c.LeakageBelowDb) << SpectrumWindowName(c.Window);
    if (c.Window == SpectrumWindow::None) {
      EXPECT_GT(leak, -60) << "the plain transform leaks";
    }
  }
  EXPECT_EQ(ParseSpectrumWindow("Blackman-Harris"), SpectrumWindow::BlackmanHarris);
  EXPECT_FALSE(ParseSpectrumWindow("Kaiser"));
}

}  // namespace
}  // namespace brevanto::test
