#pragma once
// Our own small audio device layer. `WaveIn` and `WaveOut` talk to devices
// only through these interfaces, so the ALSA backend, the built-in virtual
// devices and the fakes of the tests are interchangeable.
//
// The model is a polled double-buffering one: the caller owns the buffers and
// their headers, queues them on an open stream, and learns by polling how far
// the device got (bytes recorded, done flag). Every stream keeps its queue in
// the order buffers were added and fills or plays them in that order.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/DeviceLists.h"
#include "audio/FormatStreams.h"
#include "audio/WaveFormat.h"
#include "engine/StreamTiming.h"

namespace brevanto {

// A buffer handed to a device. The data stay the caller's; the device writes
// BytesRecorded and Flags, possibly from an I/O thread of its own, so both
// are atomic and published with release order after the data.
struct WaveHeader {
  static constexpr uint32_t Done = 1;  // played, or returned by a reset

  int16_t* Data = nullptr;
  uint32_t BufferLength = 0;  // bytes
  std::atomic<uint32_t> BytesRecorded{0};
  uint32_t User = 0;
  std::atomic<uint32_t> Flags{0};
  // When the device began playing or recording the first frame, in the
  // clock's microseconds; -1 when it can not tell. Set before Done.
  std::atomic<int64_t> StartMicros{-1};

  bool IsDone() const { return (Flags.load(std::memory_order_acquire) & Done) != 0; }
  uint32_t Recorded() const { return BytesRecorded.load(std::memory_order_acquire); }
  int64_t Started() const { return StartMicros.load(std::memory_order_acquire); }
};

// Result codes of an open. 0 is success; the numbers are stable because they
// are shown to the user as "ErrorCode - N".
enum DeviceError : int {
  DeviceOk = 0,
  DeviceFailed = 1,
  DeviceBadId = 2,
  DeviceNotAnswering = 3,
  DeviceBusy = 4,
  DeviceNoDriver = 6,
  DeviceBadFormat = 32,
  DeviceBadBuffering = 34,
};

// The user-facing text of a result code.
std::string DeviceErrorText(int code);

// A device name as listed: at most 31 bytes, cut on a character boundary.
constexpr size_t MaxProductNameLength = 31;
std::string ProductName(const std::string& name);

// Stores device d's record at d + 1 (index 0 holds nothing, so 11 devices at
// most) with its name as listed, empties the records past the list, and
// returns how many devices there are.
int32_t StoreCapsRecords(const std::vector<DeviceCaps>& devices, std::array<DeviceCaps, CapsRecords>& records);
// Whether device d has a place among the records; past them none can be chosen.
inline bool HasCapsRecord(int device) { return device >= 0 && device + 1 < CapsRecords; }

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  // Queues an empty buffer; the device fills queued buffers in order.
  virtual void AddBuffer(WaveHeader& header) = 0;
  // Starts capturing (no effect when already started).
  virtual void Start() = 0;
  // Brings the headers' state up to date before the caller reads them.
  virtual void Poll() = 0;
  // Stops at once and returns every queued buffer marked done; a buffer
  // returned part-full keeps the byte count it reached.
  virtual void Reset() = 0;
  // Times the device had audio but no queued buffer to put it in.
  virtual uint32_t Overruns() const = 0;
  virtual StreamTiming Timing() const { return {}; }
  // Whether the stream records on a thread of its own into a buffer long
  // enough that a full buffer may wait a slack tick (100 ms) to be queued
  // again with time to spare; the tick then comes that seldom.
  virtual bool HasTickSlack() const { return false; }
};

class PlaybackStream {
 public:
  virtual ~PlaybackStream() = default;
  // Queues a full buffer; playing starts with the first one.
  virtual void Write(WaveHeader& header) = 0;
  virtual void Poll() = 0;
  // Stops at once and marks every queued buffer done.
  virtual void Reset() = 0;
  // Left volume in the low 16 bits, right in the high 16 bits; 0..65535 each.
  virtual uint32_t GetVolume() const = 0;
  virtual void SetVolume(uint32_t volume) = 0;
  // Times the device ran out of queued audio after it had started.
  virtual uint32_t Underruns() const = 0;
  virtual StreamTiming Timing() const { return {}; }
  // As for capture: a done buffer may wait a slack tick to be refilled.
  virtual bool HasTickSlack() const { return false; }
};

// What an open came to: DeviceOk, or the code it was refused with and the
// text the user is shown for it.
struct OpenStatus {
  int Code = DeviceOk;
  std::string Text;  // empty on success
};

// The refused open of `code`, with the standard text and an optional detail.
OpenStatus OpenRefusal(int code, const std::string& detail = {});

// Stream buffering asked for, in microseconds; 0 for the device layer's own.
struct BufferRequest {
  unsigned BufferMicros = 0;
  unsigned PeriodMicros = 0;
  // With the layer's own sizes: whether anything reads the times the
  // streams tell of playing and recording (a measurement that places its
  // capture against its stimulus by them). Streams whose blocks are only
  // counted may take the longer periods that cost a sound server less.
  bool Timed = true;
};

template <typename Stream>
struct OpenResult : OpenStatus {
  std::unique_ptr<Stream> Device;
};

class DeviceLayer {
 public:
  virtual ~DeviceLayer() = default;
  // Every device that can be opened, in a stable order. Cheap enough to call
  // every 500 ms: a backend probes a device once and remembers the answer.
  virtual std::vector<DeviceCaps> CaptureDevices() = 0;
  virtual std::vector<DeviceCaps> PlaybackDevices() = 0;
  // `device` indexes the current list.
  virtual OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) = 0;
  virtual OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) = 0;
  // What the last listings could not reach, one sentence each (a sound
  // server that refuses or does not answer); empty when all went well.
  virtual std::vector<std::string> ListingProblems() { return {}; }
  // Lists the system's device of that name (an ALSA PCM name such as
  // "hw:1,0") at the end of this layer's list when it opens, as the system
  // itself would open it. DeviceOk once it is listed; DeviceBadId for a name
  // the system does not know; another refusal for a device that exists but
  // can not be used. Nothing for a layer whose devices have no such names.
  virtual std::optional<OpenStatus> AddNamedDevice(bool capture, const std::string& name);
  // Streams opened from now on buffer exactly as asked, or are refused with
  // DeviceBadBuffering naming what the device takes. Nothing for a layer
  // whose streams have no buffers.
  virtual void RequestBuffering(const BufferRequest&) {}
  // Whether streams asked for untimed open otherwise than timed ones
  // (BufferRequest::Timed), so that open devices must be opened again for
  // a change to reach them.
  virtual bool TimingSetsBuffering() { return false; }
  // A measurement's play-and-record at an exact format (FormatStreams.h),
  // on listed devices; `playback` -1 records alone. A format, rate or
  // channel pair a device does not take is refused with DeviceBadFormat
  // naming what it takes, never converted; a layer without such streams
  // refuses with DeviceNoDriver.
  virtual OpenResult<DuplexRun> OpenDuplex(int playback, int capture, const DuplexPlan& plan);
};

// OpenRefusal with no stream.
template <typename Stream>
OpenResult<Stream> OpenFailure(int code, const std::string& detail = {}) {
  OpenResult<Stream> r;
  static_cast<OpenStatus&>(r) = OpenRefusal(code, detail);
  return r;
}

}  // namespace brevanto
