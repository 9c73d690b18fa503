// The main plots draw on the same canvas refresh after refresh, putting back
// what they drew before where it still holds: each refresh must still give
// the picture that a fresh canvas shows.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PanelPlotFixture.h"

namespace brevanto::test {
namespace {

// Fixture that gives panel 1 a sine generator at 1000 and 2000 Hz, a recording device name and a
// first signal, so every draw has generator, device and signal data to show.
class PlotRedrawTest : public PanelPlotFixture {
 protected:
  void SetUp() override {
    PanelPlotFixture::SetUp();
    SetGeneratorMode(S(), GeneratorMode::Sine);
    S().FreqL = 1000;
    S().FreqR = 2000;
    Devices().RecDeviceName[1] = "Line In";
    Signal(0);
  }

  // A tone of a different level and phase on every refresh.
  void Signal(int refresh) {
    // Refresh 0 gives a left tone of amplitude 12000, and refresh 3 gives 12000 + 3·3000 = 21000,
    // so every refresh fits in int16; the right tone's level changes too, but not its phase.
    for (size_t i = 0; i < S().AnalysisL[1].size(); ++i) {
      S().AnalysisL[1][i] = static_cast<int16_t>((12000 + 3000 * refresh) * std::sin(0.1425 * i + refresh));
      S().AnalysisR[1][i] = static_cast<int16_t>(-(9000 + 2000 * refresh) * std::cos(0.285 * i));
    }
    for (size_t i = 0; i < S().SpecL[1].size(); ++i) {
      // Left bins rise in steps of 7 + refresh and wrap at 3001, so they stay in 0..3000; right
      // bins wrap at 2000 + 500·refresh, for example at 3500 on refresh 3.
      S().SpecL[1][i] = static_cast<float>((i * (7 + refresh)) % 3001);
      S().SpecR[1][i] = static_cast<float>((i * 13) % (2000 + 500 * refresh));
    }
    // The left tone amplitude falls from 20000 at refresh 0 to 8000 at refresh 3, while the right
    // one stays at 800.
    S().ToneAmpL[1] = 20000.0f - 4000.0f * refresh;
    S().ToneAmpR[1] = 800;
  }

  using Change = std::function<void()>;
  // Draws `plot` refresh after refresh on one canvas, each after its change.
  void ExpectSameAsFresh(const std::function<void(Canvas&)>& plot,
                         const std::vector<std::pair<std::string, Change>>& changes) {
    // One canvas is kept across all changes so that leftovers of earlier draws can show; the fresh
    // canvas made on each pass is the reference.
    Canvas reused(MainImageWidth, MainImageHeight);
    int refresh = 0;
    for (const auto& [name, change] : changes) {
      change();
      // The refresh counter runs 1, 2, 3, 0, 1, …, so the signal changes on every entry, even on
      // entries whose change is `nothing`.
      Signal(++refresh % 4);
      plot(reused);
      Canvas fresh(MainImageWidth, MainImageHeight);
      plot(fresh);
      EXPECT_EQ(reused.Image(), fresh.Image()) << name;
    }
  }

  // A change that does nothing, so that entry's redraw differs from the one before only by the new
  // signal.
  const Change nothing = [] {};
};

TEST_F(PlotRedrawTest, WaveformAfterEachChange) {
  // Changes build on each other because no state is reset between entries: "light colours", for
  // example, is drawn with the earlier split, scales, generator and recording mark still in force.
  ExpectSameAsFresh([&](Canvas& canvas) { DrawWaveform(canvas, S(), graph_, 1); },
                    {{"first", nothing},
                     {"same frame", nothing},
                     {"time scale", [&] { Display().TimeScale[1] = 1; }},
                     {"amplitude scale", [&] { Display().WaveAmpScale[1] = 20; }},
                     {"split", [&] { Display().SplitChannels[1] = true; }},
                     {"device name", [&] { Devices().RecDeviceName[1] = "USB Audio"; }},
                     {"generator", [&] { S().GeneratorOn = true; }},
                     {"frequency", [&] { S().FreqL = 440; }},
                     {"recording mark",
                      [&] {
                        // The chained assignment sets both the recording flag and the generator
                        // source to true.
                        S().Recording = S().RecSourceGenerator = true;
                        Display().BlinkPhase = true;
                      }},
                     {"mark blinks off", [&] { Display().BlinkPhase = false; }},
                     {"light colours", [&] { LoadSchemeColors(graph_, LightScheme); }},
                     {"same again", nothing}});
}

TEST_F(PlotRedrawTest, SpectrumAfterEachChange) {
  // The plot goes from logarithmic to linear and back, so each form is drawn over what the other
  // left on the reused canvas.
  ExpectSameAsFresh([&](Canvas& canvas) { DrawSpectrum(canvas, S(), graph_, 1); },
                    {{"first", nothing},
                     {"same frame", nothing},
                     {"linear", [&] { Display().LogSpectrum[1] = false; }},
                     {"span", [&] { Display().FreqSpan[1] = 2; }},
                     {"amplitude scale", [&] { Display().SpecAmpScale[1] = 5; }},
                     {"logarithmic", [&] { Display().LogSpectrum[1] = true; }},
                     {"generator", [&] { S().GeneratorOn = true; }},
                     {"frequency", [&] { S().FreqR = 3000; }},
                     {"light colours", [&] { LoadSchemeColors(graph_, LightScheme); }},
                     {"same again", nothing}});
}

}  // namespace
}  // namespace brevanto::test
