/*
 * Computes both channels' magnitude spectra of one analysis slot with an in-place radix-2
 * transform on 1-based arrays. Each block's positions 1..4096 are loaded in bit-reversed order, 12
 * butterfly stages run over left and right in step, and the results are shifted down one place and
 * scaled by 2/4096. Only then are the magnitudes written to SpecL/SpecR[slot].
 */
#include "LiteralSpectrum.h"

#include <cmath>
#include <vector>

namespace brevanto::test {

namespace {

// Index 0 stays unused until the final shift. Ur/Ui is the running twiddle, reset at each stage.
struct Channel {
  std::vector<float> Re = std::vector<float>(4097), Im = std::vector<float>(4097);
  double Ur = 1, Ui = 0;
};

// The walk swaps each reversed pair once, when i ≤ j. Position 4096 reverses to itself and is
// copied last, and block position 0 is never read.
void LoadBitReversed(const Block& x, Channel& c) {
  int j = 1;
  for (int i = 1; i <= 4095; ++i) {
    if (i <= j) {
      c.Re[i] = x[j];
      c.Re[j] = x[i];
    }
    int m = 2048;
    while (m < j) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  c.Re[4096] = x[4096];
}

}  // namespace

void LiteralCalcSpectrum(SignalState& s, int slot) {
  const int fftSize = 4096;
  const int stages = static_cast<int>(std::nearbyint(std::log(fftSize) / std::log(2.0) + 0.1));
  Channel left, right;
  LoadBitReversed(s.AnalysisL[slot], left);
  LoadBitReversed(s.AnalysisR[slot], right);
  int mmax = 1;
  for (int stage = 0; stage < stages; ++stage) {
    mmax *= 2;
    const int half = mmax / 2;
    for (Channel* c : {&left, &right}) {
      c->Ur = 1;
      c->Ui = 0;
    }
    // The twiddle step uses 3.1416 as π. The bit-exact comparison therefore ties the fast
    // transform to this same constant.
    const double wr = std::cos(3.1416 / half), wi = -std::sin(3.1416 / half);
    for (int m = 1; m <= half; ++m) {
      for (Channel* c : {&left, &right}) {
        for (int i = m; i <= fftSize; i += mmax) {
          const int ip = i + half;
          // Every butterfly result is stored back as float, so rounding happens after each stage
          // exactly as the comparison expects.
          const double tr = c->Re[ip] * c->Ur - c->Im[ip] * c->Ui;
          const double ti = c->Im[ip] * c->Ur + c->Re[ip] * c->Ui;
          c->Re[ip] = static_cast<float>(c->Re[i] - tr);
          c->Im[ip] = static_cast<float>(c->Im[i] - ti);
          c->Re[i] = static_cast<float>(c->Re[i] + tr);
          c->Im[i] = static_cast<float>(c->Im[i] + ti);
        }
        const double ur = c->Ur;
        c->Ur = ur * wr - c->Ui * wi;
        c->Ui = c->Ui * wr + ur * wi;
      }
    }
  }
  for (Channel* c : {&left, &right}) {
    // Bin k − 1 takes element k scaled by 2/4096. This fills bins 0..1858 and reads elements up to
    // 1859.
    for (int k = 1; k <= SpectrumBinsConst + 1; ++k) {
      c->Re[k - 1] = 2 * c->Re[k] / fftSize;
      c->Im[k - 1] = 2 * c->Im[k] / fftSize;
    }
  }
  for (int b = 0; b <= SpectrumBinsConst; ++b) {
    s.SpecL[slot][b] = static_cast<float>(
        std::sqrt(static_cast<double>(left.Im[b]) * left.Im[b] + static_cast<double>(left.Re[b]) * left.Re[b]));
    s.SpecR[slot][b] = static_cast<float>(
        std::sqrt(static_cast<double>(right.Im[b]) * right.Im[b] + static_cast<double>(right.Re[b]) * right.Re[b]));
  }
}

}  // namespace brevanto::test
