#pragma once
// Where each block lives in the shared buffers: generator block b (0 or 1)
// in GenBuffer, capture buffer b of a slot in CaptureBuffers, each
// BlockSamplesConst interleaved values, left then right.

#include <cstdint>

#include "engine/SignalParts.h"

namespace brevanto {

inline int16_t* GeneratorBlock(GeneratorState& g, int b) { return g.GenBuffer.data() + b * BlockSamplesConst; }
inline const int16_t* GeneratorBlock(const GeneratorState& g, int b) {
  return g.GenBuffer.data() + b * BlockSamplesConst;
}

inline int16_t* CaptureBuffer(DeviceState& d, int slot, int b) {
  return d.CaptureBuffers[slot].data() + b * BlockSamplesConst;
}
inline const int16_t* CaptureBuffer(const DeviceState& d, int slot, int b) {
  return d.CaptureBuffers[slot].data() + b * BlockSamplesConst;
}

// Splits an interleaved block into the slot's analysis buffers.
void CopyToAnalysis(SlotAnalysis& a, int slot, const int16_t* block);

}  // namespace brevanto
