#pragma once
// Power in a frequency band, with or without A-weighting, and spectra as
// curves on a logarithmic frequency grid. Levels are in dB of a full-scale
// sine: a sine of full-scale amplitude (1) reads 0 dBFS.

#include <span>
#include <vector>

#include "report/ReportRecord.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

constexpr double BandLowHz = 20;
constexpr double BandHighHz = 20000;

// The A-weighting's gain at `hz` (IEC 61672), 1 at 1 kHz.
double AWeighting(double hz);

// 20 log10 of an amplitude ratio, and the level of a mean square against a
// full-scale sine's (1/2). Both read -300 dB for zero (Db: +300 dB for
// infinity).
double Db(double ratio);
double DbfsOfMeanSquare(double meanSquare);

struct PowerSpectrum {
  double BinHz = 0;
  // One-sided, per bin: the bins of a band add up to the mean square of the
  // signal within that band.
  std::vector<double> Power;
  // The window's noise bandwidth in bins: a sine's peak bin holds its mean
  // square divided by this.
  double NoiseBandwidth = 1;
};

// Averaged over half-overlapping segments of `length` points (fewer when
// the signal is shorter), each with its mean removed and a 4-term
// Blackman-Harris window, whose far leakage stays below -92 dB.
PowerSpectrum AveragedPowerSpectrum(std::span<const double> x, int length, int rate = ReportRate);

enum class Weighting { Flat, A };
double BandMeanSquare(const PowerSpectrum& p, double lowHz, double highHz, Weighting w);

// `perOctave` frequencies per octave from `lowHz`, up to `highHz`.
std::vector<double> LogFrequencies(double lowHz, double highHz, int perOctave);

// The spectrum in dBFS (a sine reads its own level) at each grid frequency,
// from the bins within half a grid step of it: their mean for noise, their
// highest for lines.
enum class Reduce { Mean, Peak };
std::vector<CurvePoint> SpectrumCurve(const PowerSpectrum& p, std::span<const double> grid, int perOctave, Reduce r);

// The 4-term Blackman-Harris window of `n` points (periodic form).
std::vector<double> BlackmanHarris(int n);

}  // namespace brevanto::report
