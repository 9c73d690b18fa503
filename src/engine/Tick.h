#pragma once
// The 20 ms tick: moves every block between generator, devices, analysis and
// recorder. Devices only move samples and, like the recorder, plug in
// through the ports below, so the tick itself knows nothing of ALSA, virtual
// devices or files. The tick generates, analyses and records; every block
// that enters a slot takes the same road.

#include "engine/SignalState.h"
#include "engine/StreamTiming.h"

namespace brevanto {

// Up to two block or buffer indices, in the order handled.
struct BlockList {
  int Count = 0;
  int Index[2] = {0, 0};
  void Add(int b) { Index[Count++] = b; }
};

// The playback device: plays generator blocks 0 and 1 in turn. The tick
// generates each new block into GenBuffer before it has the port queue it.
class PlaybackPort {
 public:
  virtual ~PlaybackPort() = default;
  // The blocks whose headers the device has finished playing, 0 before 1.
  virtual BlockList FinishedPlaybackBlocks(const DeviceState& d) = 0;
  // Queues generator block b on the device.
  virtual void WritePlaybackBlock(GeneratorState& g, int b) = 0;
  // Times the open device ran out of blocks; each shifts what plays when.
  virtual uint32_t Underruns() const { return 0; }
  // When the device began playing block b's first frame, in microseconds
  // on a time line it shares with the recording devices; -1 when it can
  // not tell.
  virtual int64_t PlayedAtMicros(int) const { return -1; }
  // The open device's buffering and how long frames wait in it.
  virtual StreamTiming Timing() const { return {}; }
  // Whether the open device moves its audio on a thread of its own with
  // room for a finished block to wait up to a slack tick (Ticker) to be
  // refilled, and more.
  virtual bool HasTickSlack() const { return false; }
};

// The recording devices: fill the two capture buffers of a slot in turn.
// The tick takes each full buffer into the slot before it has the port hand
// the buffer back.
class CapturePort {
 public:
  virtual ~CapturePort() = default;
  // The slot's full capture buffers, the one the device filled first first.
  virtual BlockList FullCaptureBuffers(const DeviceState& d, int slot) = 0;
  // Hands capture buffer b of the slot back to the device to be filled again.
  virtual void QueueCaptureBuffer(DeviceState& d, int slot, int b) = 0;
  // Times the slot's open device had audio and nowhere to put it.
  virtual uint32_t Overruns(int /*slot*/) const { return 0; }
  // When the device began recording buffer b's first frame, in microseconds
  // on the playback device's time line; -1 when it can not tell.
  virtual int64_t RecordedAtMicros(int, int) const { return -1; }
  // The slot's open device's buffering and how long frames wait in it.
  virtual StreamTiming Timing(int /*slot*/) const { return {}; }
  // Whether the slot's open device records on a thread of its own with
  // room for a full buffer to wait up to a slack tick to be taken, and more.
  virtual bool HasTickSlack(int /*slot*/) const { return false; }
};

enum class RecordSource { Generator, Capture };

// A block on its way to the recorder: generator block `Index` (slot 1) or
// capture buffer `Index` of `Slot`, and its 17640 bytes.
struct RecordedBlock {
  RecordSource Source;
  int Slot;
  int Index;
  const int16_t* Samples;
};

// The recorder: appends one block to the open file, and clears Recording
// when it can not.
class RecorderPort {
 public:
  virtual ~RecorderPort() = default;
  virtual void AppendRecordBlock(RecorderFlags& flags, const RecordedBlock& block) = 0;
};

struct TickPorts {
  PlaybackPort* Playback = nullptr;
  CapturePort* Capture = nullptr;
  RecorderPort* Recorder = nullptr;
};

// What a tick stands for: one 20 ms period, or, on a slack tick, a whole
// block's five. Without a playback device the generator makes its block on
// the first period of each five, so a slack tick makes one every time.
enum class TickSpan { Period, WholeBlock };

// One tick, the five steps in order. The caller holds the engine lock.
// Ports are asked only about devices whose open flag is set; a null port
// skips its step. Appends happen only while Recording, for the chosen source.
void TickProc(SignalState& s, const TickPorts& ports, TickSpan span = TickSpan::Period);

// Whether the next tick may come a slack tick (100 ms) later instead of
// 20 ms: some device is open and every open one has slack for it. Under the
// engine lock.
bool TickMayWait(const SignalState& s, const TickPorts& ports);

// The tick's first step: a new block generated into every playback header
// the device has finished, 0 before 1, queued again and taken into slot 1.
// Returns the blocks refilled.
BlockList RefillPlayback(SignalState& s, const TickPorts& ports);

// The tick's step for one recording slot: every full capture buffer, the
// older first, taken into the slot and handed back. Returns the buffers.
BlockList CheckCaptureBuffers(SignalState& s, const TickPorts& ports, int slot);

// FillGeneratorBlock, then the block into the analysis buffers of slot 1.
void GenerateBlock(SignalState& s, int b);

// A playback device that has just opened: the sine restarts at phase 0,
// and blocks 0 and 1 are generated, copied into slot 1 and queued. They are
// neither analysed nor recorded; from then on the tick refills.
void QueueFirstPlaybackBlocks(SignalState& s, PlaybackPort& port);

}  // namespace brevanto
