#pragma once
// Where a long steady tone breaks: a lost, repeated or added sample, or a
// click. Each sample of a pure sine follows from the two before it
// (x[n] = 2 cos(w) x[n-1] - x[n-2]); what does not is the residual of that
// fit, and a break makes it jump far above its usual level, which noise,
// filters, distortion and a small clock offset only raise evenly.

#include <cstdint>
#include <span>
#include <vector>

#include "report/ReportStimulus.h"

namespace brevanto::report {

// Indices in `x` (full scale 1) where glitches start; breaks less than 10 ms
// apart count as one. `hz` is the tone's measured frequency.
std::vector<int64_t> FindGlitches(std::span<const double> x, double hz, int rate = ReportRate);

}  // namespace brevanto::report
