#pragma once
// Where each block lives in the shared buffers: generator block b (0 or 1)
// in GenBuffer, capture buffer b of a slot in CaptureBuffers, each
// BlockSamplesConst interleaved values, left then right.

#include <cstdint>

#include "engine/SignalState.h"

namespace brevanto {

inline int16_t* GeneratorBlock(SignalState& s, int b) { return s.GenBuffer.data() + b * BlockSamplesConst; }
inline const int16_t* GeneratorBlock(const SignalState& s, int b) { return s.GenBuffer.data() + b * BlockSamplesConst; }

inline int16_t* CaptureBuffer(SignalState& s, int slot, int b) {
  return s.CaptureBuffers[slot].data() + b * BlockSamplesConst;
}
inline const int16_t* CaptureBuffer(const SignalState& s, int slot, int b) {
  return s.CaptureBuffers[slot].data() + b * BlockSamplesConst;
}

// Splits an interleaved block into the slot's analysis buffers.
void CopyToAnalysis(SignalState& s, int slot, const int16_t* block);

}  // namespace brevanto
