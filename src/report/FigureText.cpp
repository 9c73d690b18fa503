/*
 * Turns a Figure into the text a person reads. An invalid figure gives its reason, a bound gives
 * "<" or ">" followed by the bound at the unit's precision, and a value is rounded at the
 * precision its unit picks. The decimal point is swapped for the caller's separator last. Decimals
 * rounds to fixed places and drops the sign of anything that rounds to zero; Significant counts
 * digits from the leading one.
 */
#include "report/FigureText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brevanto::report {

namespace {

// Replaces only the first '.', which is enough for the single point these numbers carry.
std::string WithPoint(std::string number, std::string_view point) {
  if (const size_t dot = number.find('.'); dot != std::string::npos) number.replace(dot, 1, point);
  return number;
}

std::string Decimals(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // A value that rounds to zero shows no sign.
  if (std::round(std::abs(value) * scale) == 0) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Significant(double value, int digits) {
  if (value == 0) return "0";
  // Examples with 4 digits: 0.012345 has magnitude -2, so it gets 5 decimals and prints "0.01235".
  // 123456 has magnitude 5, so the step is 100 and it prints "123500".
  const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
  const int decimals = std::max(0, digits - 1 - magnitude);
  if (magnitude >= digits) {
    // Whole digits beyond the precision: rounded, not shown in exponent form.
    const double step = std::pow(10.0, magnitude - digits + 1);
    return Decimals(std::round(value / step) * step, 0);
  }
  return Decimals(value, decimals);
}

bool IsDecibels(std::string_view unit) { return unit.starts_with("dB"); }

}  // namespace

std::string PeopleNumber(const Figure& f, std::string_view point) {
  // A reason for not measuring overrides any value or bound the figure also holds.
  if (!f.Invalid.empty()) return "not measured: " + f.Invalid;
  if (f.Below) {
    // Below what the format resolves: the bound, at the unit's precision.
    Figure bound = f;
    bound.Below.reset();
    bound.Value = *f.Below;
    return "< " + PeopleNumber(bound, point);
  }
  if (f.Above) {
    Figure bound = f;
    bound.Above.reset();
    bound.Value = *f.Above;
    return "> " + PeopleNumber(bound, point);
  }
  const double v = f.Value;
  if (!std::isfinite(v)) return FigureNumber(v, 6, point);
  std::string number;
  if (IsDecibels(f.Unit)) {
    number = Decimals(v, 2);
  } else if (f.Unit == "ppm") {
    if (std::abs(v) < 0.1) return WithPoint("< 0.1", point);
    number = Decimals(v, 1);
  } else if (f.Unit == "ms") {
    number = Decimals(v, 3);
  } else if (f.Unit.empty() && v == std::round(v)) {
    number = Decimals(v, 0);
  } else {
    number = Significant(v, 4);
  }
  return WithPoint(number, point);
}

std::string PeopleText(const Figure& f, std::string_view point) {
  const std::string number = PeopleNumber(f, point);
  // An unmeasured figure's reason gets no unit after it.
  return f.Unit.empty() || !f.Invalid.empty() ? number : number + " " + f.Unit;
}

}  // namespace brevanto::report
