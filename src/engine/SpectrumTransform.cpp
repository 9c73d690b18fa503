#include "engine/SpectrumTransform.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brevanto {

namespace {

constexpr int Stages = 12;
constexpr double AngleConstant = 3.1416;  // not pi: the spectra are defined with this value
constexpr int Lanes = 8;

using V8d = double __attribute__((vector_size(64)));
using V8f = float __attribute__((vector_size(32)));
using V8i = int64_t __attribute__((vector_size(64)));

// Twiddles of the stage with half-width h at offset h - 1: entry m is the
// pair the recurrence ur' = ur wr - ui wi, ui' = ui wr + ur wi reaches
// after m steps from (1, 0).
struct Tables {
  std::array<double, TransformSize - 1> Ur{}, Ui{};
  std::array<uint16_t, TransformSize> Reversed{};
  Tables() {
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
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

template <typename V, typename T>
[[gnu::always_inline]] inline V Load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline V8d LoadWide(const float* p) {
  return __builtin_convertvector(Load<V8f>(p), V8d);
}

[[gnu::always_inline]] inline void StoreNarrow(float* p, V8d v) {
  const V8f f = __builtin_convertvector(v, V8f);
  std::memcpy(p, &f, sizeof f);
}

// The same value rounded to single precision, as storing it would.
[[gnu::always_inline]] inline V8d RoundToFloat(V8d v) {
  return __builtin_convertvector(__builtin_convertvector(v, V8f), V8d);
}

// Stages with half-width 1, 2 and 4 pair lanes of one 8-element group, so
// they run in registers: each lane takes its pair's upper element B times
// the lane's twiddle and adds it to (lower lane) or subtracts it from
// (upper lane, sign -1, exact) the pair's lower element A.
struct InGroupStage {
  V8i LowerOf, UpperOf;
  V8d Ur, Ui, Sign;
};

std::array<InGroupStage, 3> MakeInGroupStages(const Tables& t) {
  std::array<InGroupStage, 3> stages{};
  for (int s = 0; s < 3; ++s) {
    const int half = 1 << s;
    for (int q = 0; q < Lanes; ++q) {
      stages[s].LowerOf[q] = q & ~half;
      stages[s].UpperOf[q] = q | half;
      stages[s].Ur[q] = t.Ur[half - 1 + (q & (half - 1))];
      stages[s].Ui[q] = t.Ui[half - 1 + (q & (half - 1))];
      stages[s].Sign[q] = (q & half) ? -1.0 : 1.0;
    }
  }
  return stages;
}

const std::array<InGroupStage, 3>& GetInGroupStages() {
  static const std::array<InGroupStage, 3> stages = MakeInGroupStages(GetTables());
  return stages;
}

[[gnu::always_inline]] inline void RunInGroupStage(const InGroupStage& st, V8d& re, V8d& im) {
  const V8d aRe = __builtin_shuffle(re, st.LowerOf), bRe = __builtin_shuffle(re, st.UpperOf);
  const V8d aIm = __builtin_shuffle(im, st.LowerOf), bIm = __builtin_shuffle(im, st.UpperOf);
  const V8d tr = bRe * st.Ur - bIm * st.Ui;
  const V8d ti = bIm * st.Ur + bRe * st.Ui;
  re = RoundToFloat(aRe + st.Sign * tr);
  im = RoundToFloat(aIm + st.Sign * ti);
}

// Eight butterflies between lower elements at i and upper ones at i + half.
[[gnu::always_inline]] inline void Butterflies(float* re, float* im, int i, int half,
                                               const double* ur, const double* ui) {
  const V8d wr = Load<V8d>(ur), wi = Load<V8d>(ui);
  const V8d bRe = LoadWide(re + i + half), bIm = LoadWide(im + i + half);
  const V8d tr = bRe * wr - bIm * wi;
  const V8d ti = bIm * wr + bRe * wi;
  const V8d aRe = LoadWide(re + i), aIm = LoadWide(im + i);
  StoreNarrow(re + i + half, aRe - tr);
  StoreNarrow(im + i + half, aIm - ti);
  StoreNarrow(re + i, aRe + tr);
  StoreNarrow(im + i, aIm + ti);
}

}  // namespace

void LoadBitReversed(const Block& x, TransformArrays& t) {
  const auto& reversed = GetTables().Reversed;
  for (int p = 0; p < TransformSize; ++p) {
    t.Re[p] = x[1 + reversed[p]];
    t.Im[p] = 0;
  }
}

__attribute__((target_clones("avx512f", "avx2", "default")))
void Transform(TransformArrays& t) {
  const Tables& tables = GetTables();
  const auto& inGroup = GetInGroupStages();
  for (int g = 0; g < TransformSize; g += Lanes) {
    V8d re = LoadWide(t.Re + g), im = LoadWide(t.Im + g);
    for (const InGroupStage& st : inGroup) RunInGroupStage(st, re, im);
    StoreNarrow(t.Re + g, re);
    StoreNarrow(t.Im + g, im);
  }
  for (int half = Lanes; half < TransformSize; half *= 2) {
    const double* ur = tables.Ur.data() + half - 1;
    const double* ui = tables.Ui.data() + half - 1;
    for (int k = 0; k < TransformSize; k += 2 * half) {
      for (int m = 0; m < half; m += Lanes) Butterflies(t.Re, t.Im, k + m, half, ur + m, ui + m);
    }
  }
}

}  // namespace brevanto
