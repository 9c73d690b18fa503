#pragma once
// The block generator: one block of 4410 frames at a time into GenBuffer, as
// a sine per channel, white noise or short pulses. It runs on the tick and
// while a playback device opens, both under the engine lock.
//
// Blocks are 0 and 1, each BlockSamplesConst interleaved values.

#include "engine/SignalParts.h"

namespace brevanto {

// Fills generator block b (0 or 1) in the current mode; with no mode set
// the block keeps what it held.
void FillGeneratorBlock(GeneratorState& g, int b);
void GenerateSine(GeneratorState& g, int b);
// The sine phase after one block at `freq`: a block's worth of cycles on,
// reduced to [0, 2 pi) so that it stays as precise over any run length.
double NextBlockPhase(double phase, float freq, int32_t sampleRate);
void GenerateNoise(GeneratorState& g, int b);
void GeneratePulses(GeneratorState& g, int b);

}  // namespace brevanto
