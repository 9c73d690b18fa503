/*
 * Fills the table row by row: row p holds the 32 windowed-sinc weights for the fraction p/Phases,
 * with one extra row so that At can blend up to fraction 1.
 */
#include "dsp/SincInterpolator.h"

#include <numbers>

namespace brevanto::dsp {

SincInterpolator::SincInterpolator() : table_((Phases + 1) * Taps) {
  constexpr double Pi = std::numbers::pi;
  for (int p = 0; p <= Phases; ++p) {
    const double frac = static_cast<double>(p) / Phases;
    for (int t = 0; t < Taps; ++t) {
      const double x = t - (Lookahead - 1) - frac;  // distance from the wanted point
      const double sinc = x == 0 ? 1 : std::sin(Pi * x) / (Pi * x);
      const double w = 0.42 + 0.5 * std::cos(Pi * x / Lookahead) + 0.08 * std::cos(2 * Pi * x / Lookahead);
      table_[static_cast<size_t>(p * Taps + t)] = sinc * w;
    }
  }
}

}  // namespace brevanto::dsp
