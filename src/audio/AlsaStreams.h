#pragma once
// Open ALSA streams. Each runs one small I/O thread that moves audio between
// the queued buffers and a non-blocking PCM, so the tick never waits on the
// sound card. The PCM is touched only by that thread between open and close;
// the tick and the UI talk to it through the queue and atomics.

#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/DeviceLayer.h"

namespace brevanto {

class AlsaStream {
 public:
  explicit AlsaStream(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaStream();
  AlsaStream(const AlsaStream&) = delete;
  AlsaStream& operator=(const AlsaStream&) = delete;

 protected:
  // Starts the I/O thread if it is not running.
  void Run();
  // Stops and joins the I/O thread, drops what the PCM holds and returns
  // every queued header marked done.
  void Stop();
  // One pass of the I/O thread; false when there was nothing to do.
  virtual bool Transfer() = 0;
  // snd_pcm_recover after an error; counts the xruns among them.
  void Recover(long err);
  // Waits briefly for the PCM and returns how many frames it can take or
  // give now; 0 after a recovered error or when there is nothing.
  uint32_t AvailableFrames();

  snd_pcm_t* pcm_;
  std::mutex mutex_;  // the queue and the running state
  std::condition_variable wake_;
  std::deque<WaveHeader*> queue_;
  uint32_t position_ = 0;  // bytes done of the front header; I/O thread only
  std::atomic<uint32_t> xruns_{0};
  std::vector<int16_t> scratch_;

 private:
  void Loop();

  std::thread thread_;
  bool stop_ = false;
};

class AlsaPlayback final : public PlaybackStream, private AlsaStream {
 public:
  explicit AlsaPlayback(snd_pcm_t* pcm) : AlsaStream(pcm) {}
  ~AlsaPlayback() override { Stop(); }
  void Write(WaveHeader& header) override;
  void Poll() override;
  void Reset() override { Stop(); }
  uint32_t GetVolume() const override { return volume_.load(); }
  void SetVolume(uint32_t volume) override { volume_.store(volume); }
  uint32_t Underruns() const override { return xruns_.load(); }

 private:
  bool Transfer() override;
  std::atomic<uint32_t> volume_{0xFFFFFFFF};
};

class AlsaCapture final : public CaptureStream, private AlsaStream {
 public:
  explicit AlsaCapture(snd_pcm_t* pcm) : AlsaStream(pcm) {}
  ~AlsaCapture() override { Stop(); }
  void AddBuffer(WaveHeader& header) override;
  void Start() override;
  void Poll() override;
  void Reset() override { Stop(); }
  uint32_t Overruns() const override { return xruns_.load() + dropped_.load(); }

 private:
  bool Transfer() override;
  bool overflowing_ = false;  // I/O thread only
  std::atomic<uint32_t> dropped_{0};
};

}  // namespace brevanto
