#include "engine/Blocks.h"

namespace brevanto {

void CopyToAnalysis(SignalState& s, int slot, const int16_t* block) {
  for (int i = 0; i < BlockFramesConst; ++i) {
    s.AnalysisL[slot][i] = block[2 * i];
    s.AnalysisR[slot][i] = block[2 * i + 1];
  }
}

}  // namespace brevanto
