/*
 * The averaging window is driven through the measurement-window fixture on simulated run time. The
 * first test checks four things: that each slot's averages equal the plain mean of the spectra it
 * fed, tracked tick by tick in SpectrumSums; that stop freezes the averages; that saving writes a
 * CSV; and that start clears. Other tests check that closing stops averaging and that the legend
 * swatches take the plot colours for each scheme. State is read under the engine lock after each
 * Run.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "MeasureWindowsFixture.h"
#include "TempDir.h"

namespace brevanto::test {
namespace {

// Sums of every spectrum each slot fed into the averages, seen tick by tick
// through the per-slot counts.
struct SpectrumSums {
  // Running per-slot sums of left and right spectra, sized on first use; `seen` holds the last
  // slot count taken.
  PerSlot<std::vector<double>> left, right;
  PerSlot<uint32_t> seen{};

  void Take(const SignalState& s) {
    for (int slot = 1; slot <= 2; ++slot) {
      // An unchanged count means the slot fed no spectrum since the last call. Otherwise it must
      // have fed exactly one, so each Take must come before a slot can feed a second spectrum.
      if (s.AvgSlotCount[slot] == seen[slot]) continue;
      ASSERT_EQ(s.AvgSlotCount[slot], seen[slot] + 1) << "one spectrum per slot and tick";
      seen[slot] = s.AvgSlotCount[slot];
      // Resizing keeps existing sums and zero-fills only on the first spectrum.
      left[slot].resize(SpectrumBinsConst);
      right[slot].resize(SpectrumBinsConst);
      for (int b = 0; b < SpectrumBinsConst; ++b) {
        left[slot][b] += s.SpecL[slot][b];
        right[slot][b] += s.SpecR[slot][b];
      }
    }
  }
};

TEST(AveragingWindow, BothSlotsAverageTheirOwnSpectraStopKeepsStartClears) {
  TempDir folder;
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(1010);
  m.windows.ShowWindow<AveragingWindow>();
  AveragingWindow& window = m.windows.Window<AveragingWindow>();
  window.BtnStartClick();
  EXPECT_EQ(window.findChild<QPushButton*>("BtnStart")->text(), "Stop");

  SpectrumSums sums;
  std::vector<uint32_t> counts;
  for (int tick = 1; tick <= 100; ++tick) {
    m.Run(20);
    // The lock is held while the state is read, and it is released at the end of each tick.
    auto lock = m.workbench.GetEngine().Lock();
    sums.Take(m.State());
    // Every fifth tick (100 run units) the total count rises by 2, one spectrum from each of the
    // two slots.
    if (tick % 5 == 0) counts.push_back(m.State().AvgCount);
  }
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i] - counts[i - 1], 2u) << i;

  const SignalState& s = m.State();
  for (int slot = 1; slot <= 2; ++slot) {
    const double n = sums.seen[slot];
    // Averages are compared only once each slot has fed at least 9 spectra.
    ASSERT_GE(n, 9) << slot;
    for (int b = 0; b < SpectrumBinsConst; b += 7) {
      // Slot 1's averages sit in rows 0 and 1, slot 2's in rows 2 and 3. The tolerance is 1e-3
      // plus one part in 10^4 of the mean, and every 7th bin is checked.
      EXPECT_NEAR(s.AvgSpectra[2 * (slot - 1)][b], sums.left[slot][b] / n, 1e-3 + 1e-4 * sums.left[slot][b] / n);
      EXPECT_NEAR(s.AvgSpectra[2 * (slot - 1) + 1][b], sums.right[slot][b] / n, 1e-3 + 1e-4 * sums.right[slot][b] / n);
    }
  }
  EXPECT_EQ(window.findChild<QLineEdit*>("EditN")->text(), QString::number(s.AvgCount));

  window.BtnStartClick();
  // After stop, both the count and a device bin must stay as they were through 500 more run units.
  const uint32_t kept = s.AvgCount;
  const float keptBin = s.AvgSpectra[2][93];
  m.Run(500);
  EXPECT_EQ(s.AvgCount, kept);
  EXPECT_EQ(s.AvgSpectra[2][93], keptBin);

  // The answer names a .txt file, but the test reads averages.csv from the same folder.
  m.dialog.answer = folder / "averages.txt";
  window.menuSaveAsClick();
  std::ifstream csv(folder / "averages.csv", std::ios::binary);
  std::string line, first;
  int lines = 0;
  while (std::getline(csv, line)) {
    if (lines++ == 0) first = line;
  }
  // 1860 lines, header included; each ends in "\r" because getline splits only at "\n".
  EXPECT_EQ(lines, 1860);
  EXPECT_EQ(first, "Frequency,Generator-Left,Generator-Right,Virtual Loopback-Left,Virtual Loopback-Right\r");

  window.BtnStartClick();
  EXPECT_EQ(s.AvgCount, 0u);
  EXPECT_EQ(s.AvgSpectra[2][93], 0.0f);
}

TEST(AveragingWindow, ClosingStopsAveragingAndKeepsTheAverages) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.windows.ShowWindow<AveragingWindow>();
  AveragingWindow& window = m.windows.Window<AveragingWindow>();
  window.BtnStartClick();
  m.Run(1000);
  const uint32_t count = m.State().AvgCount;
  // Only playback is open, so only the generator slot feeds spectra, about 10 in 1000 run units,
  // and the device's left row stays 0.
  EXPECT_NEAR(count, 10u, 1u);  // the generator slot alone: one spectrum per 100 ms
  EXPECT_EQ(m.State().AvgSpectra[2][93], 0.0f);
  window.close();
  EXPECT_FALSE(m.State().AveragingOn);
  EXPECT_EQ(window.findChild<QPushButton*>("BtnStart")->text(), "Start");
  m.Run(500);
  EXPECT_EQ(m.State().AvgCount, count);
}

// The legend names the four curves in the colours the plot draws them with
// (the generator's pair runs the other way round from the device's), and
// follows a change of colour scheme while the averaging stands still.
TEST(AveragingWindow, LegendShowsEachCurveInItsPlotColourAndFollowsTheScheme) {
  MeasureWindowsFixture m;
  m.workbench.Display().ColorScheme = DarkScheme;
  m.windows.ShowWindow<AveragingWindow>();
  AveragingWindow& window = m.windows.Window<AveragingWindow>();
  const char* names[] = {"Generator Left", "Generator Right", "Device Left", "Device Right"};
  const struct {
    int Scheme;
    std::array<QRgb, 4> Colors;
  } cases[] = {{DarkScheme, {0x00FF00, 0xFFFF00, 0xFFFF00, 0x00FF00}},
               {LightScheme, {0x00AF00, 0x000000, 0xB4B400, 0x009600}}};
  for (const auto& c : cases) {
    m.workbench.Display().ColorScheme = c.Scheme;
    // Each scheme is set before 200 run units, so the legend must pick up the change while
    // averaging is stopped.
    m.Run(200);
    for (size_t i = 0; i < 4; ++i) {
      const auto* name = window.findChild<QLabel*>(QString("LegendName%1").arg(i));
      auto* swatch = window.findChild<QLabel*>(QString("LegendSwatch%1").arg(i));
      ASSERT_TRUE(name && swatch) << i;
      EXPECT_EQ(name->text(), names[i]) << i;
      EXPECT_TRUE(name->isVisible() && swatch->isVisible()) << i;
      EXPECT_TRUE(QRect(QPoint(), window.centralWidget()->size()).contains(name->geometry())) << names[i];
      const QImage shown = swatch->grab().toImage();
      // The alpha byte is masked off so that only the RGB of the swatch's centre pixel is
      // compared.
      EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, c.Colors[i])
          << names[i] << " in scheme " << c.Scheme;
    }
  }
}

}  // namespace
}  // namespace brevanto::test
