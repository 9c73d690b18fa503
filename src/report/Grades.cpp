#include "report/Grades.h"

#include <algorithm>
#include <array>

namespace brevanto::report {

namespace {

// Latency and clock offset are graded by size, the response by its larger
// deviation from 1 kHz, the glitches by count; the rest as measured. IMD+N
// is measured against the 7 kHz tone, 14 dB below the THD tone, so the
// same noise reads 14 dB worse there.
//
// The levels are those of current converters: 120-127 dB of dynamic range
// for an ADC, 130-140 dB for a DAC, THD+N near -115 dB. "Excellent" noise
// and dynamic range take a 24-bit-class path: a perfect 16-bit loop reaches
// 100.1 dB(A) of dynamic range and, with its undithered stimulus, -95.7 dB
// of THD+N, which are "very good".
constexpr std::array<GradeLimits, 11> Table{{
    {"latency", "ms", false, 5, 10, 20, 50},
    {"clock", "ppm", false, 10, 25, 50, 100},
    {"glitches", "", false, 0, 0, 0, 0},
    {"response", "dB", false, 0.1, 0.3, 1, 3},
    {"thd", "dB", false, -110, -100, -85, -60},
    {"thdn", "dB", false, -105, -95, -80, -60},
    {"noise", "dBFS(A)", false, -115, -100, -90, -80},
    {"dynamic_range", "dB(A)", true, 115, 100, 90, 80},
    {"imd", "dB", false, -110, -100, -85, -60},
    {"imdn", "dB", false, -91, -81, -66, -46},
    {"crosstalk", "dB", false, -110, -95, -80, -60},
}};

}  // namespace

std::span<const GradeLimits> GradeTable() { return Table; }

Grade GradeOf(std::string_view rule, double value) {
  auto row = std::find_if(Table.begin(), Table.end(), [&](const GradeLimits& g) { return g.Rule == rule; });
  if (row == Table.end()) return Grade::None;
  auto reaches = [&](double limit) { return row->HigherIsBetter ? value >= limit : value <= limit; };
  if (reaches(row->Excellent)) return Grade::Excellent;
  if (reaches(row->VeryGood)) return Grade::VeryGood;
  if (reaches(row->Good)) return Grade::Good;
  if (reaches(row->Average)) return Grade::Average;
  return Grade::Poor;
}

}  // namespace brevanto::report
