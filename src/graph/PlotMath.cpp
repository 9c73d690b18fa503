#include "graph/PlotMath.h"

#include <cmath>
#include <cstdio>

namespace brevanto {

namespace {

// Held in single precision inside the trace loops.
const float Ln10 = static_cast<float>(std::log(10.0L));
const float LnFloor = static_cast<float>(std::log(LevelFloorExact));

// Rounds a value worked out in double as its long double form `exact` would
// round. The two differ by some 1e-12 pixels, which can change the integer
// only within a hair of a half; only there is the slow long double form
// worked out. A non-finite value also takes that way.
template <typename Exact>
int RoundAsLongDouble(double fast, Exact exact) {
  if (std::abs(fast) < (1 << 24)) {
    const int nearest = RoundHalfEven(fast);
    if (0.5 - std::abs(fast - nearest) > 1e-6) return nearest;
  }
  return RoundHalfEven(exact());
}

}  // namespace

std::string Str(long double x, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*Lf", width, decimals, x);
  return text;
}

std::string WholeHertzText(float hertz) { return std::to_string(RoundHalfEven(hertz)); }

std::string AmplitudeLabel(int waveAmpScalePercent) {
  switch (waveAmpScalePercent) {
    case 1:
      return "328";
    case 2:
      return "655";
    case 5:
      return "1.6k";
    case 10:
      return "3.3k";
    case 20:
      return "6.5k";
    case 50:
      return "16k";
    case 100:
      return "33k";
    default:
      return "";
  }
}

LogAxes LogAxes::For(int left, int top, int right, int bottom) {
  LogAxes axes;
  axes.Left = left;
  axes.Top = top;
  axes.Right = right;
  axes.Bottom = bottom;
  axes.Sx = static_cast<float>((right - left) / (std::log(20000.0L) - std::log(10.0L)));
  axes.Sy = static_cast<float>((bottom - top) / (std::log(32767.0L) - std::log(LevelFloorExact)));
  return axes;
}

int LogAxes::LogX(float hertz) const { return LogXOfLn(std::log(static_cast<long double>(hertz))); }

int LogAxes::LogXOfLn(long double lnHertz) const {
  const double fast = (static_cast<double>(lnHertz) - Ln10) * Sx;
  return Left + RoundAsLongDouble(fast, [&] { return (lnHertz - Ln10) * Sx; });
}

int LogAxes::DbY(float magnitude) const {
  if (!(magnitude >= LevelFloor)) return Bottom;
  const double fast = (std::log(static_cast<double>(magnitude)) - LnFloor) * Sy;
  return Bottom -
         RoundAsLongDouble(fast, [&] { return (std::log(static_cast<long double>(magnitude)) - LnFloor) * Sy; });
}

int LogAxes::GridX(long double v) const { return Left + RoundHalfEven(std::log(v) * Sx); }

}  // namespace brevanto
