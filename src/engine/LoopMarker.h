#pragma once
// Ties what recording device 2 hears to what the playback device played.
// Blocks are numbered on both sides from the moment each device opened, so
// playback block m starts at playback frame m x 4410 and capture block n at
// capture frame n x 4410. A marker sent down the loop (two silent blocks,
// then a block with two clicks 10 ms apart, the second inverted) is found in
// the capture to one sample, which gives the offset between the two frame
// counts (LoopTrack in SignalParts.h). Underruns, overruns and a device that
// opens again shift that offset; the tick counts each as a break, after
// which a measurement that relies on the offset sends the marker again.
//
// Once the offset is known, a measurement can run ahead of the loop: it
// plans each tone change on the playback count (the tick makes it on that
// block however late the measurement's own timer runs), and finds the
// capture blocks that hold each tone from its playback blocks.
//
// The tick runs the steps below under the engine lock; measurements send
// the marker, plan tones and read the result under the same lock.

#include <cstdint>

#include "engine/Tick.h"

namespace brevanto {

constexpr int LoopMarkerBlocks = 3;                   // silent, silent, clicks
constexpr int LoopClickFrame = BlockFramesConst / 2;  // the first click, in the third block
constexpr int LoopClickGap = 441;                     // 10 ms to the second, inverted click

// Sends the marker in the next blocks the playback device queues and
// returns the playback block that follows it.
int64_t SendLoopMarker(LoopTrack& loop);
void CancelLoopMarker(LoopTrack& loop);

// The first capture block that starts at least `marginFrames` after the
// start of playback block `block` is heard. Needs a found marker.
int64_t FirstCaptureBlockHearing(const LoopTrack& loop, int64_t block, int marginFrames);
// The last capture block that ends at least `marginFrames` before the start
// of playback block `block` is heard. Needs a found marker.
int64_t LastCaptureBlockBefore(const LoopTrack& loop, int64_t block, int marginFrames);

// Has the generator play `hz` on both channels from playback block `block`
// on (from the next block generated when that one is past), replacing a
// change planned before. A device of the loop that opens again drops it.
void PlanTone(LoopTrack& loop, int64_t block, float hz);
void CancelPlannedTone(LoopTrack& loop);

// The tick's steps. Before a playback block is generated: the planned
// tone change when that block is due for it.
void TakePlannedTone(LoopTrack& loop, GeneratorState& generator);
// A block just generated for the playback device: its number, with the
// marker written over it while one is sent.
void NumberPlaybackBlock(LoopTrack& loop, int16_t* block);
// A block just taken from recording device 2: its number, and the search
// for the marker while one is awaited.
void NumberCaptureBlock(LoopTrack& loop, const int16_t* block);
// The devices' underrun and overrun counts, once a tick.
void WatchLoopBreaks(LoopTrack& loop, const DeviceState& devices, const TickPorts& ports);
// A device of the loop opened: its blocks count from 0 again, which is a
// break, and a marker on the way is lost.
void RestartPlaybackCount(LoopTrack& loop);
void RestartCaptureCount(LoopTrack& loop);

}  // namespace brevanto
