#include "engine/FastTransform.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brevanto {

namespace {

constexpr int Stages = 12;
constexpr double AngleConstant = 3.1416;  // not pi: the spectra are defined with this value
constexpr int Lanes = 8;

// Twiddles of the stage with half-width h at offset h - 1: entry m is the
// pair the recurrence ur' = ur wr - ui wi, ui' = ui wr + ur wi reaches
// after m steps from (1, 0).
struct Tables {
  std::array<double, TransformSize - 1> Ur{}, Ui{};
  std::array<uint16_t, TransformSize> Reversed{};
  Tables();
};

Tables::Tables() {
  for (int half = 1; half < TransformSize; half *= 2) {
    const double wr = std::cos(AngleConstant / half);
    const double wi = -std::sin(AngleConstant / half);
    double ur = 1, ui = 0;
    for (int m = 0; m < half; ++m) {
      Ur[half - 1 + m] = ur;
      Ui[half - 1 + m] = ui;
      const double next = ur * wr - ui * wi;
      ui = ui * wr + ur * wi;
      ur = next;
    }
  }
  for (int p = 0; p < TransformSize; ++p) {
    int r = 0;
    for (int bit = 0; bit < Stages; ++bit) r |= ((p >> bit) & 1) << (Stages - 1 - bit);
    Reversed[p] = static_cast<uint16_t>(r);
  }
}

// In-register stage S (half-width h = 2^S, S = 0, 1, 2) pairs, in lane q,
// the group's elements q & ~h (lower) and q | h (upper).
constexpr int64_t LowerLane(int s, int q) { return q & ~(1 << s); }
constexpr int64_t UpperLane(int s, int q) { return q | (1 << s); }

// Per lane of an in-register stage: its twiddle, and whether it takes the
// sum (+1) or the difference (-1).
struct InGroupStage {
  alignas(64) double Ur[Lanes];
  alignas(64) double Ui[Lanes];
  alignas(64) double Sign[Lanes];
};
using InGroupStages = std::array<InGroupStage, 3>;

InGroupStages MakeInGroupStages(const Tables& t) {
  InGroupStages stages{};
  for (int s = 0; s < 3; ++s) {
    const int half = 1 << s;
    for (int q = 0; q < Lanes; ++q) {
      stages[s].Ur[q] = t.Ur[half - 1 + (q & (half - 1))];
      stages[s].Ui[q] = t.Ui[half - 1 + (q & (half - 1))];
      stages[s].Sign[q] = (q & half) ? -1.0 : 1.0;
    }
  }
  return stages;
}

// One channel's working arrays, 0-based: element p holds the textbook's
// 1-based element p + 1. The gaps keep the arrays from starting a multiple
// of 4 KiB apart, where the CPU would take loads for stores to each other.
struct TransformArrays {
  alignas(64) float Re[TransformSize];
  float Gap[16];
  alignas(64) float Im[TransformSize];
};
struct TransformPair {
  TransformArrays A;
  float Gap[32];
  TransformArrays B;
};

struct Prepared {
  Tables Twiddles;
  InGroupStages InGroup = MakeInGroupStages(Twiddles);
};

const Prepared& GetPrepared() {
  static const Prepared prepared;
  return prepared;
}

// Bit reversal in blocks of eight groups. The groups g = base + rev(j)
// (j = 0..7, rev(j) the first lanes' offsets below) start at samples
// rev12(base) + j, so lane q of those eight groups is eight neighbouring
// samples: eight plain loads and one transpose in place of eight gathers,
// which cost several times as much on some CPUs.
constexpr int GroupSpread[Lanes] = {0, 2048, 1024, 3072, 512, 2560, 1536, 3584};

struct SampleGroups {
  __m128i Lanes16[Lanes];  // group j's eight samples, lane q in element q
};

// Entry q of the result's row j is samples[1 + first + GroupSpread[q] + j].
[[gnu::always_inline]] inline SampleGroups LoadEightReversedGroups(const Block& x, int first) {
  const int16_t* at = x.data() + 1 + first;
  __m128i r[Lanes];
  for (int q = 0; q < Lanes; ++q) r[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + GroupSpread[q]));
  const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
  const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
  const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
  const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
  return {{_mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4), _mm_unpacklo_epi64(u1, u5),
           _mm_unpackhi_epi64(u1, u5), _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
           _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7)}};
}

}  // namespace

// AVX-512: eight doubles per register, conversions in one instruction each.
// GCC 12's own headers trip -Wmaybe-uninitialized in the conversions.
namespace avx512 {
namespace {
#pragma GCC push_options
#pragma GCC target("avx512f")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
using Vd = __m512d;
[[gnu::always_inline]] inline Vd Splat(double v) { return _mm512_set1_pd(v); }
[[gnu::always_inline]] inline Vd LoadWide(const float* p) { return _mm512_cvtps_pd(_mm256_loadu_ps(p)); }
[[gnu::always_inline]] inline void StoreNarrow(float* p, Vd v) { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
[[gnu::always_inline]] inline Vd RoundToFloat(Vd v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
[[gnu::always_inline]] inline Vd Sqrt(Vd v) { return _mm512_sqrt_pd(v); }
[[gnu::always_inline]] inline Vd LoadDoubles(const double* p) { return _mm512_loadu_pd(p); }
template <int S>
[[gnu::always_inline]] inline Vd LowerOf(Vd v) {
  const __m512i lanes = _mm512_set_epi64(LowerLane(S, 7), LowerLane(S, 6), LowerLane(S, 5), LowerLane(S, 4),
                                         LowerLane(S, 3), LowerLane(S, 2), LowerLane(S, 1), LowerLane(S, 0));
  return _mm512_permutexvar_pd(lanes, v);
}
template <int S>
[[gnu::always_inline]] inline Vd UpperOf(Vd v) {
  const __m512i lanes = _mm512_set_epi64(UpperLane(S, 7), UpperLane(S, 6), UpperLane(S, 5), UpperLane(S, 4),
                                         UpperLane(S, 3), UpperLane(S, 2), UpperLane(S, 1), UpperLane(S, 0));
  return _mm512_permutexvar_pd(lanes, v);
}
[[gnu::always_inline]] inline Vd WidenSamples(__m128i samples) {
  return _mm512_cvtepi32_pd(_mm256_cvtepi16_epi32(samples));
}
#include "engine/TransformStages.inc"
#pragma GCC diagnostic pop
#pragma GCC pop_options
}  // namespace
}  // namespace avx512

// AVX2: a group of eight as two registers of four doubles; the in-group
// stages need only swaps within and between the halves.
namespace avx2 {
namespace {
#pragma GCC push_options
#pragma GCC target("avx2")
struct Vd {
  __m256d Lo, Hi;
};
[[gnu::always_inline]] inline Vd operator+(Vd a, Vd b) {
  return {_mm256_add_pd(a.Lo, b.Lo), _mm256_add_pd(a.Hi, b.Hi)};
}
[[gnu::always_inline]] inline Vd operator-(Vd a, Vd b) {
  return {_mm256_sub_pd(a.Lo, b.Lo), _mm256_sub_pd(a.Hi, b.Hi)};
}
[[gnu::always_inline]] inline Vd operator*(Vd a, Vd b) {
  return {_mm256_mul_pd(a.Lo, b.Lo), _mm256_mul_pd(a.Hi, b.Hi)};
}
[[gnu::always_inline]] inline Vd Splat(double v) { return {_mm256_set1_pd(v), _mm256_set1_pd(v)}; }
[[gnu::always_inline]] inline Vd LoadWide(const float* p) {
  return {_mm256_cvtps_pd(_mm_loadu_ps(p)), _mm256_cvtps_pd(_mm_loadu_ps(p + 4))};
}
[[gnu::always_inline]] inline void StoreNarrow(float* p, Vd v) {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(v.Lo));
  _mm_storeu_ps(p + 4, _mm256_cvtpd_ps(v.Hi));
}
[[gnu::always_inline]] inline Vd RoundToFloat(Vd v) {
  return {_mm256_cvtps_pd(_mm256_cvtpd_ps(v.Lo)), _mm256_cvtps_pd(_mm256_cvtpd_ps(v.Hi))};
}
[[gnu::always_inline]] inline Vd Sqrt(Vd v) { return {_mm256_sqrt_pd(v.Lo), _mm256_sqrt_pd(v.Hi)}; }
[[gnu::always_inline]] inline Vd LoadDoubles(const double* p) { return {_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)}; }
// Half-width 1: even or odd lanes doubled; 2: the low or high pair of each
// half doubled; 4: one half doubled.
template <int S>
[[gnu::always_inline]] inline Vd LowerOf(Vd v) {
  if constexpr (S == 0) return {_mm256_movedup_pd(v.Lo), _mm256_movedup_pd(v.Hi)};
  if constexpr (S == 1) return {_mm256_permute2f128_pd(v.Lo, v.Lo, 0x00), _mm256_permute2f128_pd(v.Hi, v.Hi, 0x00)};
  if constexpr (S == 2) return {v.Lo, v.Lo};
}
template <int S>
[[gnu::always_inline]] inline Vd UpperOf(Vd v) {
  if constexpr (S == 0) return {_mm256_permute_pd(v.Lo, 0xF), _mm256_permute_pd(v.Hi, 0xF)};
  if constexpr (S == 1) return {_mm256_permute2f128_pd(v.Lo, v.Lo, 0x11), _mm256_permute2f128_pd(v.Hi, v.Hi, 0x11)};
  if constexpr (S == 2) return {v.Hi, v.Hi};
}
[[gnu::always_inline]] inline Vd WidenSamples(__m128i samples) {
  return {_mm256_cvtepi32_pd(_mm_cvtepi16_epi32(samples)),
          _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_unpackhi_epi64(samples, samples)))};
}
#include "engine/TransformStages.inc"
#pragma GCC pop_options
}  // namespace
}  // namespace avx2

// Any other x86-64: GCC's generic vectors.
namespace baseline {
namespace {
#include "engine/TransformGenericVectors.inc"
}  // namespace
}  // namespace baseline

void MagnitudeSpectra(const Block& left, const Block& right, int lastBin, float* leftOut, float* rightOut,
                      VectorUnit unit) {
  static const bool hasAvx512 = __builtin_cpu_supports("avx512f");
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  const Prepared& prepared = GetPrepared();
  lastBin = std::min(lastBin, TransformSize / 2 - 1);
  TransformPair work;
  if (hasAvx512 && unit == VectorUnit::Widest) {
    avx512::RunTransforms(left, right, lastBin, leftOut, rightOut, work, prepared);
  } else if (hasAvx2 && unit != VectorUnit::Baseline) {
    avx2::RunTransforms(left, right, lastBin, leftOut, rightOut, work, prepared);
  } else {
    baseline::RunTransforms(left, right, lastBin, leftOut, rightOut, work, prepared);
  }
}

}  // namespace brevanto
