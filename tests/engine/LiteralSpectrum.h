#pragma once
// The spectrum computed the plain way, loop for loop: bit-reversal by the
// j/m walk, twiddles advanced by recurrence per stage, results stored in
// single precision after every butterfly. The fast transform must match it
// bit for bit.

#include "engine/SignalState.h"

namespace brevanto::test {

// Writes SpecL/SpecR[slot] bins 0..SpectrumBinsConst; no averaging.
void LiteralCalcSpectrum(SignalState& s, int slot);

}  // namespace brevanto::test
