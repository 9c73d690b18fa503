/*
 * Checks that FastLength rounds a length up to the next one whose only prime factors are 2, 3, 5
 * and 7. It also checks that ForwardTransform and InverseTransform stay right while new lengths
 * are planned from four threads at once, and that the input is zero-padded or cut to the requested
 * length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "dsp/FftwTransforms.h"

namespace brevanto::test {
namespace {

TEST(FastLength, HasOnlyFactorsTwoToSeven) {
  EXPECT_EQ(dsp::FastLength(1), 1);
  EXPECT_EQ(dsp::FastLength(11), 12);
  EXPECT_EQ(dsp::FastLength(1021), 1024);
  // Worked through: 2^5 * 3^8 = 32 * 6561 = 209952.
  EXPECT_EQ(dsp::FastLength(207710), 209952);  // 2^5 3^8
}

// Lengths nobody has planned yet, from several threads at once: each
// transform of a cosine has its one bin, and the inverse gives it back.
TEST(ThreadedFftwTransforms, NewLengthsPlannedFromSeveralThreadsAtOnceAreRight) {
  auto check = [](int first, bool& ok) {
    ok = true;
    for (int n = first; n < first + 40; ++n) {
      std::vector<double> x(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::cos(2 * std::numbers::pi * 3 * i / n);
      const dsp::Spectrum bins = dsp::ForwardTransform(x, n);
      // Three cycles of a cosine over n samples give bin 3 a magnitude of n/2, so the forward
      // transform is unscaled. Bin 2 must stay near zero.
      ok = ok && std::abs(std::abs(bins[3]) - n / 2.0) < 1e-9 * n && std::abs(bins[2]) < 1e-9 * n;
      const std::vector<double> back = dsp::InverseTransform(bins, n);
      // The round trip must return x within 1e-12, so the inverse divides by n.
      for (int i = 0; i < n; ++i) ok = ok && std::abs(back[static_cast<size_t>(i)] - x[static_cast<size_t>(i)]) < 1e-12;
    }
  };
  bool ok[4];
  std::vector<std::thread> threads;
  // Each thread runs 40 consecutive lengths starting 10 apart (1000-1039, 1010-1049, ...), so the
  // threads plan many of the same lengths at the same time.
  for (int t = 0; t < 4; ++t) threads.emplace_back(check, 1000 + 10 * t, std::ref(ok[t]));
  for (auto& t : threads) t.join();
  for (bool b : ok) EXPECT_TRUE(b);
}

TEST(FftwTransforms, PadWithZerosOrCutToTheLength) {
  const std::vector<double> x = {1, 2, 3};
  const dsp::Spectrum padded = dsp::ForwardTransform(x, 8);
  // Padding adds only zeros, so bin 0 holds 1 + 2 + 3 = 6; cutting to 2 keeps 1 + 2 = 3.
  EXPECT_DOUBLE_EQ(padded[0].real(), 6);
  const dsp::Spectrum cut = dsp::ForwardTransform(x, 2);
  EXPECT_DOUBLE_EQ(cut[0].real(), 3);
}

}  // namespace
}  // namespace brevanto::test
