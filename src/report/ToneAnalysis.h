#pragma once
// Measurements of tones on one channel (full scale 1): the amplitude of the
// component at an exact frequency, what is left once fitted sines are taken
// out, and the frequency of a long tone.

#include <span>
#include <vector>

#include "report/ReportStimulus.h"

namespace brevanto::report {

// Amplitudes of components of one stretch of signal, each from the
// transform at exactly its frequency under a 4-term Blackman-Harris window:
// nothing is lost between bins, and a strong tone leaks nothing into
// components more than a few bins away.
class ToneMeter {
 public:
  explicit ToneMeter(std::span<const double> x, int rate = ReportRate);
  double Amplitude(double hz) const;

 private:
  std::vector<double> weighted_;
  double windowSum_ = 0;
  int rate_;
};

// `x` less its least-squares fit by a constant and one sine (amplitude and
// phase free) at each of `hz`.
std::vector<double> RemoveSines(std::span<const double> x, std::span<const double> hz, int rate = ReportRate);

// The frequency of the tone near `nominalHz` (within a few Hz) in `x`, from
// the slope of its phase over the whole stretch. Phase steps that a lost or
// added sample or a click makes in one place are left out, so a glitch does
// not pass for a clock offset.
double MeasureFrequency(std::span<const double> x, double nominalHz, int rate = ReportRate);

}  // namespace brevanto::report
