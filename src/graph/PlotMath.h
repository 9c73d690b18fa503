#pragma once
// Plot arithmetic shared by every plot: rounding, number texts, the label
// tables and the logarithmic frequency and level axes.
//
// Pixel positions depend on the precision they are worked out in:
// logarithms as in long double, scale factors in single precision. Products
// of a scale factor with a sample, an index or another float are exact in
// double, so they are worked out there and round the same.

#include <cmath>
#include <concepts>
#include <string>

#include "engine/SignalFormat.h"

namespace brevanto {

// Nearest integer with halves to the even neighbour. Non-finite and huge
// values become harmless far-away coordinates (NaN becomes 0) so that a bad
// sample never turns into undefined behaviour; the canvas clips them.
// Inline, because the plots round some 50000 times per refresh: a float or
// double is rounded by adding and taking away 1.5 * 2^52, which leaves no
// fraction in between (a library call such as llrint or nearbyint costs
// several times more); a long double goes through llrint.
template <std::floating_point Real>
int RoundHalfEven(Real value) {
  constexpr Real CoordLimit = 1 << 24;  // far outside any bitmap, sums stay in int
  if (!(value >= -CoordLimit)) return value < 0 ? -static_cast<int>(CoordLimit) : 0;
  if (value > CoordLimit) return static_cast<int>(CoordLimit);
  // The default rounding mode rounds halves to even; nothing here changes it.
  if constexpr (sizeof(Real) <= sizeof(double)) {
    constexpr double Shift = 0x1.8p52;
    return static_cast<int>((static_cast<double>(value) + Shift) - Shift);
  } else {
    return static_cast<int>(std::llrint(value));
  }
}

// The text of x with `decimals` decimals, right-aligned with blanks to at
// least `width` characters. Always a decimal point: plot labels do not follow
// the locale.
std::string Str(long double x, int width, int decimals);

// A frequency as shown in legends and headers: rounded, plain digits.
std::string WholeHertzText(float hertz);

// The waveform plot's label of the positive full-scale value for an
// amplitude scale in percent ("328" .. "33k"); empty for a scale outside the
// table.
std::string AmplitudeLabel(int waveAmpScalePercent);

// The logarithmic axes of one plot area: 10 Hz at Left to 20 kHz at Right,
// 32767 at Top to LevelFloor at Bottom.
struct LogAxes {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  float Sx = 0;  // pixels per natural-log step of frequency
  float Sy = 0;  // pixels per natural-log step of magnitude

  static LogAxes For(int left, int top, int right, int bottom);

  // Column of a frequency in hertz.
  int LogX(float hertz) const;
  // Column of a precomputed natural logarithm of a frequency.
  int LogXOfLn(long double lnHertz) const;
  // Row of a magnitude in sample units; the floor and below sit on Bottom,
  // above 32767 lands above Top without limit.
  int DbY(float magnitude) const;
  // Column of an axis label or grid line: v is the frequency over 10 Hz.
  int GridX(long double v) const;
};

}  // namespace brevanto
