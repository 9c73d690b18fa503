#pragma once
// Open ALSA streams. Each has one I/O thread from open to close, the only
// thread that touches its PCM: it prepares and starts it, moves audio
// between the queued buffers and the non-blocking PCM, drops and closes it.
// The tick and the UI talk to it through the queue and through requests
// (stop, close) they wait on no longer than AlsaAnswerDeadline. A thread
// that does not answer in time is stuck on its sound server: the stream
// abandons it, hands every queued buffer back as done, and from then on the
// thread never touches a caller's buffer again. What the thread works on is
// owned jointly by the stream and the thread, so a stuck thread may outlive
// its stream; if it ever comes back, it drops and closes the PCM and ends.

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/DeviceLayer.h"

namespace brevanto {

// Where a running PCM stands: when, on the monotonic clock, and its delay
// in frames (for playback, how long the next frame written waits to be
// heard; for capture, how long ago the next frame to be read was recorded).
struct PcmPosition {
  int64_t Micros = 0;
  int64_t DelayFrames = 0;
};
// Nothing when the PCM does not answer or is not running. A status stamp
// on some other clock (a plugin that ignores the stamp type) gives way to
// the moment it was asked for. On the thread that owns the PCM.
std::optional<PcmPosition> RunningPosition(snd_pcm_t* pcm);

// The open's result code (DeviceLayer.h) for ALSA's error `err` of opening
// a PCM: busy, no such device, or failed.
int OpenErrorCode(int err);

// Sets the period and the buffer to exactly the microseconds asked, at
// `rate`; a size the device does not take fails, and `refusal` then says
// what it takes ("a period of 96 frames; it takes periods of ...").
int SetExactSizes(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, const BufferRequest& asked, uint32_t rate,
                  std::string& refusal);

// How an open stream is used: whether anything reads the times it tells of
// playing and recording (BufferRequest::Timed), and whether its periods
// are long enough for slack ticks (HasTickSlack).
struct StreamRole {
  bool Timed = true;
  bool Slack = false;
};

class AlsaIo {
 public:
  // `sizes`: the buffer and period the PCM was set up with.
  AlsaIo(snd_pcm_t* pcm, StreamTiming sizes, bool timed = true) : pcm_(pcm), timed_(timed), sizes_(sizes) {}
  virtual ~AlsaIo() = default;
  AlsaIo(const AlsaIo&) = delete;
  AlsaIo& operator=(const AlsaIo&) = delete;

  // The I/O thread's whole life.
  void Loop();

  // The caller's side. Queue: appends a buffer and wakes the thread.
  void Queue(WaveHeader& header);
  // Starts moving audio (no effect while it moves or after abandoning).
  void Run();
  // Stops moving audio, drops what the PCM holds, and returns every queued
  // buffer marked done. False when the thread did not answer in time and
  // was abandoned.
  bool Stop();
  // Has the thread close the PCM and end; false when it did not answer in
  // time (it closes the PCM if it ever comes back).
  bool Close();
  // Orders the thread's last use of returned buffers before the caller's.
  void Sync() { std::lock_guard<std::mutex> guard(mutex_); }
  uint32_t Xruns() const { return xruns_.load(); }
  // The sizes and the waits of the frames moved while the PCM ran.
  StreamTiming Timing() const;

 protected:
  // One pass of moving audio; false when there was nothing to do.
  virtual bool Transfer() = 0;
  // snd_pcm_recover after an error; counts the xruns among them.
  void Recover(long err);
  // Waits up to a period for the PCM and returns how many frames it can
  // take or give now; 0 after a recovered error or when there is nothing.
  uint32_t AvailableFrames();
  // Under mutex_: marks the front buffer done and takes it off the queue.
  void FinishFront();
  // Waits up to `most` for a buffer to be queued or a request to come.
  void WaitForQueue(std::chrono::microseconds most);
  const StreamTiming& Sizes() const { return sizes_; }

  // Where a running PCM stands: when (microseconds on the monotonic clock,
  // the one both directions share) and its delay in frames, which for
  // playback is how long the next frame written waits to be heard and for
  // capture how long ago the next frame to be read was recorded. Nothing
  // while the PCM is not running or does not tell, and nothing on an
  // untimed stream: no one reads its times, and on a sound server's device
  // every status is a round through the server's client library.
  using Position = PcmPosition;
  std::optional<Position> RunningPosition() {
    if (!timed_) return std::nullopt;
    return brevanto::RunningPosition(pcm_);
  }
  // Adds `frames` frames that waited `meanFrames` each on average.
  void NoteWait(double meanFrames, int64_t frames);

  snd_pcm_t* const pcm_;
  const bool timed_;
  std::mutex mutex_;  // the queue, the requests and the abandoned state
  std::deque<WaveHeader*> queue_;
  bool abandoned_ = false;        // the caller gave up on this thread
  uint32_t position_ = 0;         // bytes done of the front buffer
  std::vector<int16_t> scratch_;  // I/O thread only
  int pcmWaitMs_ = 10;            // I/O thread only: the guard on waiting for the PCM, at least 10 ms
  uint32_t wakeFrames_ = 0;       // I/O thread only: what the PCM is to wake it for (avail_min)

 private:
  enum class Request { Move, Stop, Close };
  Request Next();
  bool WaitForAnswer(std::unique_lock<std::mutex>& lock, const std::function<bool()>& answered);
  void ReleaseQueue();

  const StreamTiming sizes_;
  mutable std::mutex timingMutex_;  // the wait's sums, written by the I/O thread
  double waitFrameSum_ = 0;         // in frames
  int64_t waitedFrames_ = 0;
  std::condition_variable wake_, answered_;
  bool running_ = false;
  bool closing_ = false, closed_ = false;
  uint64_t stopsAsked_ = 0, stopsDone_ = 0;
  std::atomic<uint32_t> xruns_{0};
};

// The stream's side of one I/O thread: starts it with the stream, and stops
// and closes it with the stream, joining it when it answered in time.
class AlsaIoThread {
 public:
  explicit AlsaIoThread(std::shared_ptr<AlsaIo> io);
  ~AlsaIoThread();
  AlsaIoThread(const AlsaIoThread&) = delete;
  AlsaIoThread& operator=(const AlsaIoThread&) = delete;

 private:
  std::shared_ptr<AlsaIo> io_;
  std::thread thread_;
};

class AlsaPlaybackIo final : public AlsaIo {
 public:
  using AlsaIo::AlsaIo;
  std::atomic<uint32_t> Volume{0xFFFFFFFF};

 private:
  bool Transfer() override;
};

class AlsaCaptureIo final : public AlsaIo {
 public:
  using AlsaIo::AlsaIo;
  std::atomic<uint32_t> Dropped{0};

 private:
  bool Transfer() override;
  // How many frames may be read now without running ahead of the clock.
  uint32_t FramesDue();
  // I/O thread only.
  bool overflowing_ = false;
  std::optional<std::chrono::steady_clock::time_point> runningSince_;  // since the PCM last started
  uint64_t framesRead_ = 0;                                            // since then
};

class AlsaPlayback final : public PlaybackStream {
 public:
  AlsaPlayback(snd_pcm_t* pcm, StreamTiming sizes, StreamRole role = {})
      : io_(std::make_shared<AlsaPlaybackIo>(pcm, sizes, role.Timed)), thread_(io_), slack_(role.Slack) {}
  void Write(WaveHeader& header) override;
  void Poll() override { io_->Sync(); }
  void Reset() override { io_->Stop(); }
  uint32_t GetVolume() const override { return io_->Volume.load(); }
  void SetVolume(uint32_t volume) override { io_->Volume.store(volume); }
  uint32_t Underruns() const override { return io_->Xruns(); }
  StreamTiming Timing() const override { return io_->Timing(); }
  bool HasTickSlack() const override { return slack_; }

 private:
  std::shared_ptr<AlsaPlaybackIo> io_;
  AlsaIoThread thread_;
  const bool slack_;
};

class AlsaCapture final : public CaptureStream {
 public:
  AlsaCapture(snd_pcm_t* pcm, StreamTiming sizes, StreamRole role = {})
      : io_(std::make_shared<AlsaCaptureIo>(pcm, sizes, role.Timed)), thread_(io_), slack_(role.Slack) {}
  void AddBuffer(WaveHeader& header) override { io_->Queue(header); }
  void Start() override { io_->Run(); }
  void Poll() override { io_->Sync(); }
  void Reset() override { io_->Stop(); }
  uint32_t Overruns() const override { return io_->Xruns() + io_->Dropped.load(); }
  StreamTiming Timing() const override { return io_->Timing(); }
  bool HasTickSlack() const override { return slack_; }

 private:
  std::shared_ptr<AlsaCaptureIo> io_;
  AlsaIoThread thread_;
  const bool slack_;
};

}  // namespace brevanto
