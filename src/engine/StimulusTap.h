#pragma once
// A prepared stimulus played through the generator's blocks in place of its
// mode, and the whole input of one recording slot kept beside it, so that a
// measurement made offline (the sound card report) hears exactly what the
// loop did to exactly what was played. Both ride the tick's one road: the
// stimulus block is analysed and queued like any generator block, the
// captured block is analysed and recorded like any other.
//
// The capture offset (capture frames recorded before the first stimulus
// frame was played) comes from the devices' own time stamps of when they
// played and recorded a block; a device that can not tell leaves it unknown.
// The stamps may be taken some blocks in: a sound server's streams tell
// their delays right only once they have run a while.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/StreamTiming.h"

namespace brevanto {

class PlaybackPort;
class CapturePort;

struct StimulusTap {
  bool Active = false;
  std::shared_ptr<const std::vector<int16_t>> Stimulus;  // interleaved left, right
  int64_t QueuedFrames = 0;                              // stimulus frames handed to the generator
  int Slot = 2;                                          // the recording slot kept
  std::vector<int16_t> Capture;                          // interleaved, from the first kept block
  int64_t CaptureLimitFrames = 0;                        // kept no further
  // The playback block that carries the stimulus's first frame, -1 before it
  // is queued, and how many stimulus blocks have finished playing.
  int FirstBlock = -1;
  int PlayedBlocks = 0;
  // The stimulus block, and the kept block, whose times are taken: when the
  // device began playing the one and recording the other, in microseconds
  // on the devices' time line, -1 while unknown.
  int StampBlock = 0;
  int64_t PlayedMicros = -1;
  int64_t RecordedMicros = -1;
  // What the playback and the kept recording stream told of their
  // buffering: as the stamped blocks were played and kept, and as of the
  // latest block played and kept; the frames between waited the mean of
  // the two readings.
  StreamTiming PlaybackTimingFirst, PlaybackTiming;
  StreamTiming CaptureTimingFirst, CaptureTiming;
};

// Starts playing `stimulus` from the next generator block and keeping the
// input of `slot`, at most `captureLimitFrames` frames; the times of block
// `stampBlock` (counted from 0 on both sides) place the capture against
// the stimulus. The caller holds the engine lock.
void StartStimulusTap(StimulusTap& tap, std::shared_ptr<const std::vector<int16_t>> stimulus, int slot,
                      int64_t captureLimitFrames, int stampBlock = 0);
// Stops both; the capture stays for the caller to take.
void StopStimulusTap(StimulusTap& tap);

// The tick's parts. Generator block b, at `out`, from the stimulus (silence
// past its end); false when no stimulus plays, so the generator's mode
// fills it.
bool FillStimulusBlock(StimulusTap& tap, int b, int16_t* out);
// Block b has just finished playing: when it is the stamped stimulus
// block, the time the device began playing it.
void NoteStimulusPlayed(StimulusTap& tap, int b, const PlaybackPort& port);
// Capture buffer b of `slot`, at `in`, kept, when it is the slot being kept.
void KeepCapturedBlock(StimulusTap& tap, int slot, int b, const int16_t* in, const CapturePort& port);

// Capture frames recorded before the first stimulus frame was played, from
// the two time stamps; nothing while either is unknown.
std::optional<int64_t> CaptureOffsetFrames(const StimulusTap& tap);

}  // namespace brevanto
