// What the refresh copies for a panel: the block and spectrum the tick
// analysed, copied once, and in sine mode the bins of the generator's tones.

#include "graph/PanelSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineFixtures.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"

namespace brevanto {
namespace {

using test::DefaultState;
using test::SineBlock;

// A state whose blocks, spectra and tone levels are easy to recognise.
std::unique_ptr<SignalState> MarkedState(float freqL, float freqR) {
  auto s = DefaultState();
  s->FreqL = freqL;
  s->FreqR = freqR;
  for (int slot = 1; slot <= 2; ++slot) {
    // Left and right get different sine blocks, so a copy with swapped channels would fail the
    // equality checks.
    s->AnalysisL[slot] = SineBlock(1000, 1000);
    s->AnalysisR[slot] = SineBlock(2000, 3000);
    // Fills SpecL and SpecR for this slot from the blocks just set.
    CalcSpectrum(*s, slot);
  }
  // The amplitudes encode panel and channel: 11 and 21 are panel 1 and 2 left, 12 and 22 panel 1
  // and 2 right. Index 0 is 0.
  s->ToneAmpL = {0, 11, 21};
  s->ToneAmpR = {0, 12, 22};
  return s;
}

class PanelSnapshotTest : public ::testing::Test {
 protected:
  // Every Take refills the one snapshot, so it must overwrite whatever the previous take left
  // there.
  const PanelSnapshot& Take(const SignalState& s, int panel) {
    TakePanelSnapshot(s, display_, devices_, panel, *snapshot_);
    return *snapshot_;
  }

  DisplaySettings display_;
  RecordingDevices devices_;
  std::unique_ptr<PanelSnapshot> snapshot_ = std::make_unique<PanelSnapshot>();
};

TEST_F(PanelSnapshotTest, CopiesAreExactAndUnmarkedOutsideSineMode) {
  auto s = MarkedState(1000, 3000);
  // With no generator, no bin is marked whatever the tone frequencies are.
  SetGeneratorMode(*s, GeneratorMode::None);
  for (int panel = 1; panel <= 2; ++panel) {
    const PanelSnapshot& p = Take(*s, panel);
    // The panel number picks the slot directly: panel 1 copies slot 1.
    EXPECT_EQ(p.WaveL, s->AnalysisL[panel]);
    EXPECT_EQ(p.WaveR, s->AnalysisR[panel]);
    EXPECT_EQ(p.SpecL, s->SpecL[panel]);
    EXPECT_EQ(p.SpecR, s->SpecR[panel]);
    EXPECT_EQ(p.Tone[0].Bin, -1);
    EXPECT_EQ(p.Tone[1].Bin, -1);
  }
}

struct MarkCase {
  const char* Name;
  float Freq;
  int Bin;  // -1: no bin marked
  bool AtTheFrequency;
};

TEST_F(PanelSnapshotTest, MarkTheNearestBinInBothPanels) {
  // With bins about 10.7666 Hz apart, 1000 Hz is about 92.9 bins and marks bin 93. Cases whose
  // flag is false report the marked bin's own frequency instead of the tone's.
  const MarkCase cases[] = {
      {"between bins", 1000, 93, true},         {"exactly halfway marks the lower", 10.7666f / 2, 0, true},
      {"0 Hz marks bin 0 only", 0, 0, false},   {"below every bin but within reach", -500, 0, false},
      {"above the top bin", 25000, 1858, true}, {"too far above", 50000, -1, false},
      {"too far below", -30000, -1, false},     {"not a number", std::nanf(""), -1, false},
  };
  for (const MarkCase& c : cases) {
    // Both channels get the same frequency, so both marks must agree with the case.
    auto s = MarkedState(c.Freq, c.Freq);
    for (int panel = 1; panel <= 2; ++panel) {
      const PanelSnapshot& p = Take(*s, panel);
      // The spectra stay as the tick left them; the marks carry the tones.
      EXPECT_EQ(p.SpecL, s->SpecL[panel]) << c.Name;
      EXPECT_EQ(p.SpecR, s->SpecR[panel]) << c.Name;
      for (const ToneMark& mark : p.Tone) {
        EXPECT_EQ(mark.Bin, c.Bin) << c.Name;
        if (c.Bin < 0) continue;
        // For example, -500 Hz is reported at BinFrequency(0), not at -500.
        EXPECT_EQ(mark.Hz, c.AtTheFrequency ? c.Freq : BinFrequency(c.Bin)) << c.Name;
      }
      if (c.Bin < 0) continue;
      // The amplitudes are taken per panel: panel 1 reads index 1, panel 2 reads index 2.
      EXPECT_EQ(p.Tone[0].Amplitude, panel == 1 ? 11 : 21) << c.Name;
      EXPECT_EQ(p.Tone[1].Amplitude, panel == 1 ? 12 : 22) << c.Name;
    }
  }
}

TEST_F(PanelSnapshotTest, EachChannelFindsItsOwnBin) {
  // The right tone at 50000 Hz is out of reach while the left one at 1000 Hz is not. Each channel
  // must be judged on its own.
  auto s = MarkedState(1000, 50000);
  const PanelSnapshot& p = Take(*s, 2);
  EXPECT_EQ(p.Tone[0].Bin, 93);
  EXPECT_EQ(p.Tone[0].Hz, 1000);
  // Panel 2 reads the left amplitude 21.
  EXPECT_EQ(p.Tone[0].Amplitude, 21);
  EXPECT_EQ(p.Tone[1].Bin, -1);
}

}  // namespace
}  // namespace brevanto
