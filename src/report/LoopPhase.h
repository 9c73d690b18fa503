#pragma once
// The loop's phase, group delay, impulse and step responses, from the
// transfer function the sweep measured, with the loop's delay removed.
// No engine, no windows; any thread.
//
// The delay removed is the loop's excess delay: what its phase has beyond
// the phase a minimum-phase system of the same magnitude would have (found
// through the cepstrum, which gives a minimum-phase system's phase from
// its magnitude alone). The impulse's peak is not the delay: a loop's own
// filters move the peak by a fraction of a frame (a low-pass at 18 kHz by
// a third of one), and a third of a frame is 27 degrees at 10 kHz. The
// whole frames of the delay are removed by the caller; this finds the rest,
// to a hundredth of a frame on the virtual cable.
//
// Outside the band the sweep measured, the magnitude is continued as a
// power of the frequency below the band and of the distance to the Nyquist
// frequency above it, each with the slope found at the band's edge: what a
// coupling capacitor's zeros at 0 Hz and a converter's low-pass toward the
// Nyquist frequency look like. Holding the edge values instead would take
// a low-pass's share of the phase for delay. The impulse and step responses
// take that minimum-phase continuation for the bins outside the band.

#include <complex>
#include <span>
#include <vector>

#include "report/ReportRecord.h"

namespace brevanto::report {

// The impulse and step responses are given from this long before the delay
// to this long after it, one point a frame.
constexpr double ImpulseBeforeMs = 1;
constexpr double ImpulseAfterMs = 10;

struct LoopPhaseResult {
  double DelayFrames = 0;  // removed beyond the caller's whole frames
  // Degrees, wrapped to +-180, and ms, at the frequencies asked for.
  std::vector<CurvePoint> Phase, GroupDelay;
  // Against time in ms from the delay, in full-scale units: the loop's
  // answer to one full-scale frame and to a full-scale step, within the band.
  std::vector<CurvePoint> Impulse, Step;
};

// `transfer`: bins 0..n/2 of the loop's transfer function (its output
// over the played sweep) from a transform of n points at `rate`, with the
// whole frames of the delay already removed. Only the bins from `lowHz` to
// `highHz` are read as measured. `frequencies`: where the phase and group
// delay curves are given, within that band.
LoopPhaseResult LoopPhase(std::span<const std::complex<double>> transfer, int rate, double lowHz, double highHz,
                          std::span<const double> frequencies);

}  // namespace brevanto::report
