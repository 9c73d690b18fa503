#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <random>

#include "report/Glitches.h"

namespace brevanto::test {
namespace {

constexpr double Hz = 1000;
// 1 s in, at a crest of the tone, where a lost or repeated sample changes
// the least.
constexpr size_t At = 44100 + 11;

// 2 s of a -3 dBFS tone with 2nd and 3rd harmonics at -50 dB and noise at
// -90 dBFS: a loop that is not clean, but steady.
std::vector<double> Tone(double fadeTo = 1) {
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0, std::pow(10.0, -90.0 / 20));
  std::vector<double> x(2 * 44100);
  for (size_t n = 0; n < x.size(); ++n) {
    const double w = 2 * std::numbers::pi * Hz * static_cast<double>(n) / 44100;
    const double level = 1 + (fadeTo - 1) * static_cast<double>(n) / static_cast<double>(x.size());
    x[n] = level * 0.708 * (std::sin(w) + 0.00316 * std::sin(2 * w) + 0.00316 * std::sin(3 * w)) + gauss(random);
  }
  return x;
}

struct Break {
  const char* Name;
  void (*Apply)(std::vector<double>&);
};

const Break Breaks[] = {
    {"LostSample", [](std::vector<double>& x) { x.erase(x.begin() + At); }},
    {"RepeatedSample", [](std::vector<double>& x) { x.insert(x.begin() + At, x[At]); }},
    {"AddedSampleBetweenItsNeighbours",
     [](std::vector<double>& x) { x.insert(x.begin() + At, (x[At - 1] + x[At]) / 2); }},
    {"ClickAt40dBBelowFullScale", [](std::vector<double>& x) { x[At] += 0.01; }},
};

void PrintTo(const Break& b, std::ostream* os) { *os << b.Name; }

class GlitchesFound : public ::testing::TestWithParam<Break> {};

TEST_P(GlitchesFound, OnceWhereTheToneBreaks) {
  std::vector<double> x = Tone();
  GetParam().Apply(x);
  const std::vector<int64_t> found = report::FindGlitches(x, Hz);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(static_cast<double>(found[0]), static_cast<double>(At), 2);
}

INSTANTIATE_TEST_SUITE_P(Report, GlitchesFound, ::testing::ValuesIn(Breaks),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(Glitches, NoneInASteadyOrSlowlyFadingTone) {
  EXPECT_TRUE(report::FindGlitches(Tone(), Hz).empty());
  EXPECT_TRUE(report::FindGlitches(Tone(0.5), Hz).empty());
}

}  // namespace
}  // namespace brevanto::test
