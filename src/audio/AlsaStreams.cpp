#include "audio/AlsaStreams.h"

#include <algorithm>
#include <chrono>

namespace brevanto {

namespace {

constexpr uint32_t FrameBytes = 4;
constexpr int WaitMillis = 10;  // longest a stop waits for the I/O thread

}  // namespace

AlsaStream::~AlsaStream() { snd_pcm_close(pcm_); }

void AlsaStream::Run() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (thread_.joinable()) return;
  // After a stop the PCM is back in its set-up state; the thread is not
  // running, so touching the PCM here races with nobody.
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP) snd_pcm_prepare(pcm_);
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void AlsaStream::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  snd_pcm_drop(pcm_);
  std::lock_guard<std::mutex> guard(mutex_);
  for (WaveHeader* h : queue_) h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  queue_.clear();
  position_ = 0;
}

void AlsaStream::Loop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stop_) return;
    }
    if (Transfer()) continue;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(WaitMillis), [this] { return stop_ || !queue_.empty(); });
  }
}

void AlsaStream::Recover(long err) {
  if (err == -EAGAIN) return;
  if (err == -EPIPE || err == -ESTRPIPE) xruns_.fetch_add(1);
  if (snd_pcm_recover(pcm_, static_cast<int>(err), 1) < 0) {
    // The device is gone or broken; do not spin on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(WaitMillis));
  }
}

uint32_t AlsaStream::AvailableFrames() {
  const int ready = snd_pcm_wait(pcm_, WaitMillis);
  if (ready < 0) {
    Recover(ready);
    return 0;
  }
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) Recover(avail);
  return avail > 0 ? static_cast<uint32_t>(avail) : 0;
}

// ---- playback ----

void AlsaPlayback::Write(WaveHeader& header) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(&header);
  }
  wake_.notify_all();
  Run();
}

void AlsaPlayback::Poll() {
  // The I/O thread publishes through the headers' atomics; taking the queue
  // lock once per tick also orders the tick's use of returned buffers before
  // the thread's next use of them.
  std::lock_guard<std::mutex> guard(mutex_);
}

bool AlsaPlayback::Transfer() {
  WaveHeader* h = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (queue_.empty()) return false;
    h = queue_.front();
  }
  const uint32_t avail = AvailableFrames();
  if (avail == 0) return true;
  const uint32_t frames = std::min<uint32_t>(avail, (h->BufferLength - position_) / FrameBytes);
  const uint32_t volume = volume_.load();
  const int32_t left = volume & 0xFFFF, right = volume >> 16;
  scratch_.resize(2 * frames);
  const int16_t* src = h->Data + position_ / 2;
  for (uint32_t i = 0; i < frames; ++i) {
    scratch_[2 * i] = static_cast<int16_t>(src[2 * i] * left / 65535);
    scratch_[2 * i + 1] = static_cast<int16_t>(src[2 * i + 1] * right / 65535);
  }
  const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, scratch_.data(), frames);
  if (written < 0) {
    Recover(written);
    return true;
  }
  position_ += static_cast<uint32_t>(written) * FrameBytes;
  if (position_ >= h->BufferLength) {
    position_ = 0;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.pop_front();
    }
    h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  }
  return true;
}

// ---- capture ----

void AlsaCapture::AddBuffer(WaveHeader& header) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(&header);
  }
  wake_.notify_all();
}

void AlsaCapture::Start() { Run(); }

void AlsaCapture::Poll() {
  // See AlsaPlayback::Poll.
  std::lock_guard<std::mutex> guard(mutex_);
}

bool AlsaCapture::Transfer() {
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm_);
  const uint32_t avail = AvailableFrames();
  if (avail == 0) return true;
  WaveHeader* h = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!queue_.empty()) h = queue_.front();
  }
  if (!h) {
    // Nowhere to put the audio: read it away so the PCM keeps running, and
    // count the gap once.
    scratch_.resize(2 * BlockFramesConst);
    const auto n = snd_pcm_readi(pcm_, scratch_.data(), std::min<uint32_t>(avail, BlockFramesConst));
    if (n < 0) Recover(n);
    if (!overflowing_) dropped_.fetch_add(1);
    overflowing_ = true;
    return true;
  }
  overflowing_ = false;
  const uint32_t bytes = h->BytesRecorded.load(std::memory_order_relaxed);
  const uint32_t frames = std::min<uint32_t>(avail, (h->BufferLength - bytes) / FrameBytes);
  const snd_pcm_sframes_t read = snd_pcm_readi(pcm_, h->Data + bytes / 2, frames);
  if (read < 0) {
    Recover(read);
    return true;
  }
  const uint32_t now = bytes + static_cast<uint32_t>(read) * FrameBytes;
  h->BytesRecorded.store(now, std::memory_order_release);
  if (now >= h->BufferLength) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queue_.pop_front();
    }
    h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  }
  return true;
}

}  // namespace brevanto
