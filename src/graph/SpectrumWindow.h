#pragma once
// The live analyser's window function, chosen under the main window's
// Options menu. The tick's spectra are taken without one (the plain
// analyser, which the measurements and their files read); a panel shown through a
// window has its spectrum taken again from the same block on the window
// thread, after the snapshot, so the tick and the measurements never see it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/SignalFormat.h"

namespace brevanto {

enum class SpectrumWindow { None, Hann, BlackmanHarris };

// "None", "Hann", "Blackman-Harris", as the menu and the plot title name
// them; and back, nothing for another word.
std::string_view SpectrumWindowName(SpectrumWindow window);
std::optional<SpectrumWindow> ParseSpectrumWindow(std::string_view name);

// Magnitudes of bins 0..SpectrumBinsConst of positions 1..4096 of `block`
// through `window`, in sample units: a sine on a bin reads its amplitude
// there (the window's coherent gain is divided out), as the tick's
// spectrum does. `window` None gives the plain transform.
void WindowedMagnitudes(const Block& block, SpectrumWindow window, SpectrumRow& out);

// The live analyser's sizes under Options > Analyser Size. The tick's own
// transform is the first; the larger ones are taken on the window thread
// from the newest captured frames, each refresh overlapping the one before.
constexpr int PlainAnalyserSize = 4096;
constexpr std::array<int, 3> AnalyserSizes{PlainAnalyserSize, 16384, 65536};
bool IsAnalyserSize(int points);

// Magnitudes of bins 0..n/2 of the n = samples.size() points through
// `window`, in sample units as above (bins 44100 / n Hz apart). The
// window's coefficients and the transform's plan are made once per size.
// Any thread.
void WindowedMagnitudes(std::span<const int16_t> samples, SpectrumWindow window, std::vector<float>& out);

}  // namespace brevanto
