#pragma once
// The 20 ms tick: moves every block between generator, devices, analysis and
// recorder. Devices and the recorder plug in through the ports below, so the
// tick itself knows nothing of ALSA, virtual devices or files.

#include "engine/SignalState.h"

namespace brevanto {

// Up to two block or buffer indices, in the order handled.
struct BlockList {
  int Count = 0;
  int Index[2] = {0, 0};
  void Add(int b) { Index[Count++] = b; }
};

// The playback device: refills every finished header with a new generator
// block (generating, queueing and analysing it) and says which it refilled.
class PlaybackPort {
 public:
  virtual ~PlaybackPort() = default;
  virtual BlockList RefillPlayback(SignalState& s) = 0;
};

// The recording devices: copies, analyses and re-queues every full capture
// buffer of a slot and says which it handled, the older first.
class CapturePort {
 public:
  virtual ~CapturePort() = default;
  virtual BlockList CheckCaptureBuffers(SignalState& s, int slot) = 0;
};

enum class RecordSource { Generator, Capture };

// The recorder: appends one block of 17640 bytes to the open file, taken
// from generator block `index` or from capture buffer `index` of `slot`.
class RecorderPort {
 public:
  virtual ~RecorderPort() = default;
  virtual void AppendRecordBlock(SignalState& s, RecordSource source, int slot, int index) = 0;
};

struct TickPorts {
  PlaybackPort* Playback = nullptr;
  CapturePort* Capture = nullptr;
  RecorderPort* Recorder = nullptr;
};

// One tick, the five steps in order. The caller holds the engine lock.
// Ports are asked only about devices whose open flag is set; a null port
// skips its step. Appends happen only while Recording, for the chosen source.
void TickProc(SignalState& s, const TickPorts& ports);

}  // namespace brevanto
