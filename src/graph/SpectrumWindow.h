#pragma once
// The live analyser's window function, chosen under the main window's
// Options menu. The tick transforms its blocks without one, and the
// measurements and their files use those spectra; a panel drawn through a
// window transforms the same block again on the window thread, after the
// snapshot, so neither the tick nor the measurements see the windowed one.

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

// Magnitudes of bins 0..SpectrumBinsConst of samples 1 to 4096 of `block`
// multiplied by `window`, on the tick's scale: a sine centred on a bin gives
// its peak sample value there, since the window's coherent gain is divided
// out. `window` None gives the unwindowed transform.
void WindowedMagnitudes(const Block& block, SpectrumWindow window, SpectrumRow& out);

// The live analyser's sizes under Options > Analyser Size. The tick's own
// transform is the first; the larger ones are taken on the window thread
// from the newest captured frames, each refresh overlapping the one before.
constexpr int PlainAnalyserSize = 4096;
constexpr std::array<int, 3> AnalyserSizes{PlainAnalyserSize, 16384, 65536};
bool IsAnalyserSize(int points);

// Magnitudes of bins 0..n/2 of the n = samples.size() points through
// `window`, on the same scale (bins 44100 / n Hz apart). The
// window's coefficients and the transform's plan are made once per size.
// Any thread.
void WindowedMagnitudes(std::span<const int16_t> samples, SpectrumWindow window, std::vector<float>& out);

}  // namespace brevanto
