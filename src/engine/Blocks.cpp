/*
 * Deinterleaves one block into a slot's left and right analysis arrays, then appends both channels
 * to that slot's history.
 */
#include "engine/Blocks.h"

namespace brevanto {

void CopyToAnalysis(SlotAnalysis& a, int slot, const int16_t* block) {
  for (int i = 0; i < BlockFramesConst; ++i) {
    a.AnalysisL[slot][i] = block[2 * i];
    a.AnalysisR[slot][i] = block[2 * i + 1];
  }
  a.History[slot].Append(a.AnalysisL[slot], a.AnalysisR[slot]);
}

}  // namespace brevanto
