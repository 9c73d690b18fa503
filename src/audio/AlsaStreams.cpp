#include "audio/AlsaStreams.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "audio/AlsaDeadline.h"

namespace brevanto {

namespace {

constexpr uint32_t FrameBytes = 4;
constexpr std::chrono::milliseconds IdleWait{10};  // a broken device's pause between passes
// A time-out is a timer that the kernel arms for the wait and cancels when
// the wait ends first; cancelling the timer due next sets the machine's
// timer again, which in a virtual machine is a trip to the hypervisor
// that costs more than the wake-up. Every request (a buffer queued, a start,
// a stop, a close) wakes the thread at once, and a running PCM wakes it every
// period, so the time-outs only guard against a PCM that has stopped waking
// it: they last several periods, where they are seldom the timer due next.
constexpr int GuardPeriods = 4;
constexpr std::chrono::milliseconds QueueGuard{500};
// A recording device that hands over audio faster than real time (ALSA's
// "null" device, with no clock at all) would have the thread spin and the
// tick take ten blocks where one was recorded. What is read is held to the
// steady clock, with room for a real device's clock running a little fast
// and for its periods arriving late and then together.
constexpr double PaceSlack = 1.01;
constexpr double PaceRoomFrames = SampleRateHz / 5.0;
constexpr std::chrono::milliseconds PaceWait{5};
// A status time stamp further than this from the moment it was asked for
// is on some other clock (a plugin that ignores the time stamp type).
constexpr int64_t StampSlackMicros = 20000;

int64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t FramesMicros(double frames) { return std::llround(frames * 1e6 / SampleRateHz); }

}  // namespace

std::optional<PcmPosition> RunningPosition(snd_pcm_t* pcm) {
  snd_pcm_status_t* status = nullptr;
  snd_pcm_status_alloca(&status);
  const int64_t before = MonotonicMicros();
  if (snd_pcm_status(pcm, status) < 0) return std::nullopt;
  const int64_t after = MonotonicMicros();
  if (snd_pcm_status_get_state(status) != SND_PCM_STATE_RUNNING) return std::nullopt;
  snd_htimestamp_t stamp{};
  snd_pcm_status_get_htstamp(status, &stamp);
  const int64_t stamped = static_cast<int64_t>(stamp.tv_sec) * 1000000 + stamp.tv_nsec / 1000;
  const int64_t asked = before + (after - before) / 2;
  return PcmPosition{std::abs(stamped - asked) <= StampSlackMicros ? stamped : asked, snd_pcm_status_get_delay(status)};
}

int OpenErrorCode(int err) {
  switch (-err) {
    case EBUSY:
      return DeviceBusy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return DeviceNoDriver;
    default:
      return DeviceFailed;
  }
}

int SetExactSizes(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, const BufferRequest& asked, uint32_t rate,
                  std::string& refusal) {
  const auto frames = [rate](unsigned micros) {
    return static_cast<snd_pcm_uframes_t>(static_cast<uint64_t>(micros) * rate / 1000000);
  };
  snd_pcm_uframes_t lowest = 0, highest = 0;
  const auto range = [&lowest, &highest] {
    return " of " + std::to_string(lowest) + " to " + std::to_string(highest) + " frames";
  };
  const snd_pcm_uframes_t buffer = frames(asked.BufferMicros), period = frames(asked.PeriodMicros);
  snd_pcm_hw_params_get_period_size_min(hw, &lowest, nullptr);
  snd_pcm_hw_params_get_period_size_max(hw, &highest, nullptr);
  int err = snd_pcm_hw_params_set_period_size(pcm, hw, period, 0);
  if (err < 0) {
    refusal = "a period of " + std::to_string(period) + " frames; it takes periods" + range();
    return err;
  }
  snd_pcm_hw_params_get_buffer_size_min(hw, &lowest);
  snd_pcm_hw_params_get_buffer_size_max(hw, &highest);
  err = snd_pcm_hw_params_set_buffer_size(pcm, hw, buffer);
  if (err < 0) {
    refusal = "a buffer of " + std::to_string(buffer) + " frames with periods of " + std::to_string(period) +
              "; it takes buffers" + range();
  }
  return err;
}

// ---- the I/O thread

AlsaIo::Request AlsaIo::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return closing_ || stopsAsked_ != stopsDone_ || running_; });
  if (stopsAsked_ != stopsDone_) return Request::Stop;
  if (closing_) return Request::Close;
  return Request::Move;
}

void AlsaIo::Loop() {
  // The PCM wakes the thread once as much as its set-up asks (a period, or
  // for capture several) is free or full. Waiting less wakes it for nothing
  // and moves a sliver, which a sound server's plugin passes on as a
  // message of its own; requests wait for the wait to end, a period while
  // the PCM runs and GuardPeriods at most, well within AlsaAnswerDeadline.
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_uframes_t wakeFrames = 0;
  if (snd_pcm_sw_params_current(pcm_, sw) == 0 && snd_pcm_sw_params_get_avail_min(sw, &wakeFrames) == 0 &&
      wakeFrames > 0) {
    const auto wakeMs = static_cast<int>((wakeFrames * 1000 + SampleRateHz - 1) / SampleRateHz);
    pcmWaitMs_ = std::max(static_cast<int>(IdleWait.count()), GuardPeriods * wakeMs);
    wakeFrames_ = static_cast<uint32_t>(wakeFrames);
  }
  bool started = false;
  for (;;) {
    switch (Next()) {
      case Request::Stop: {
        snd_pcm_drop(pcm_);
        started = false;
        std::lock_guard<std::mutex> guard(mutex_);
        ReleaseQueue();
        stopsDone_ = stopsAsked_;
        answered_.notify_all();
        break;
      }
      case Request::Close: {
        snd_pcm_close(pcm_);
        std::lock_guard<std::mutex> guard(mutex_);
        ReleaseQueue();
        closed_ = true;
        answered_.notify_all();
        return;
      }
      case Request::Move:
        // After a drop the PCM is back in its set-up state.
        if (!started && snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP) snd_pcm_prepare(pcm_);
        started = true;
        if (!Transfer()) WaitForQueue(QueueGuard);
        break;
    }
  }
}

void AlsaIo::Recover(long err) {
  if (err == -EAGAIN) return;
  if (err == -EPIPE || err == -ESTRPIPE) xruns_.fetch_add(1);
  if (snd_pcm_recover(pcm_, static_cast<int>(err), 1) < 0) {
    // The device is gone or broken; do not spin on it.
    std::this_thread::sleep_for(IdleWait);
  }
}

uint32_t AlsaIo::AvailableFrames() {
  const int ready = snd_pcm_wait(pcm_, pcmWaitMs_);
  if (ready < 0) {
    Recover(ready);
    return 0;
  }
  const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) Recover(avail);
  return avail > 0 ? static_cast<uint32_t>(avail) : 0;
}

void AlsaIo::FinishFront() {
  WaveHeader* h = queue_.front();
  queue_.pop_front();
  position_ = 0;
  h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
}

void AlsaIo::WaitForQueue(std::chrono::microseconds most) {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait_for(lock, most, [this] { return closing_ || stopsAsked_ != stopsDone_ || !queue_.empty(); });
}

void AlsaIo::NoteWait(double meanFrames, int64_t frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> guard(timingMutex_);
  waitFrameSum_ += meanFrames * static_cast<double>(frames);
  waitedFrames_ += frames;
}

StreamTiming AlsaIo::Timing() const {
  StreamTiming t = sizes_;
  std::lock_guard<std::mutex> guard(timingMutex_);
  t.WaitedFrames = waitedFrames_;
  t.WaitSumMicros = waitFrameSum_ * 1e6 / SampleRateHz;
  return t;
}

void AlsaIo::ReleaseQueue() {
  for (WaveHeader* h : queue_) h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  queue_.clear();
  position_ = 0;
}

// ---- the caller's side

void AlsaIo::Queue(WaveHeader& header) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // An abandoned thread never gets a buffer: it stays queued nowhere, as
    // on a device that no longer plays or records.
    if (abandoned_) return;
    queue_.push_back(&header);
  }
  wake_.notify_all();
}

void AlsaIo::Run() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    running_ = !abandoned_;
  }
  wake_.notify_all();
}

bool AlsaIo::WaitForAnswer(std::unique_lock<std::mutex>& lock, const std::function<bool()>& answered) {
  wake_.notify_all();
  if (answered_.wait_for(lock, AlsaAnswerDeadline, answered)) return true;
  abandoned_ = true;
  ReleaseQueue();
  return false;
}

bool AlsaIo::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (abandoned_) return false;
  running_ = false;
  const uint64_t asked = ++stopsAsked_;
  return WaitForAnswer(lock, [this, asked] { return stopsDone_ >= asked; });
}

bool AlsaIo::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  running_ = false;
  closing_ = true;
  if (abandoned_) {
    wake_.notify_all();
    return false;
  }
  return WaitForAnswer(lock, [this] { return closed_; });
}

AlsaIoThread::AlsaIoThread(std::shared_ptr<AlsaIo> io) : io_(std::move(io)) {
  thread_ = std::thread([io = io_] {
    // Named, so that a measurement of the program can tell its cost apart.
    pthread_setname_np(pthread_self(), "brevanto-alsa");
    io->Loop();
  });
}

AlsaIoThread::~AlsaIoThread() {
  if (io_->Close()) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

// ---- playback

void AlsaPlayback::Write(WaveHeader& header) {
  io_->Queue(header);
  io_->Run();
}

bool AlsaPlaybackIo::Transfer() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (queue_.empty()) return false;
  }
  const uint32_t avail = AvailableFrames();
  if (avail == 0) return true;
  uint32_t frames = 0;
  {
    // The caller's buffer is read under the lock, so an abandoning caller
    // never has it read after taking it back.
    std::lock_guard<std::mutex> guard(mutex_);
    if (queue_.empty()) return true;
    const WaveHeader* h = queue_.front();
    frames = std::min<uint32_t>(avail, (h->BufferLength - position_) / FrameBytes);
    const uint32_t volume = Volume.load();
    const int32_t left = volume & 0xFFFF, right = volume >> 16;
    scratch_.resize(2 * frames);
    const int16_t* src = h->Data + position_ / 2;
    for (uint32_t i = 0; i < frames; ++i) {
      scratch_[2 * i] = static_cast<int16_t>(src[2 * i] * left / 65535);
      scratch_[2 * i + 1] = static_cast<int16_t>(src[2 * i + 1] * right / 65535);
    }
  }
  const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, scratch_.data(), frames);
  if (written < 0) {
    Recover(written);
    return true;
  }
  // The frames just written are the last of the delay: the first of them
  // is heard after those written before it.
  const std::optional<Position> at = RunningPosition();
  int64_t firstPlayed = -1;
  if (at) {
    const double ahead = static_cast<double>(at->DelayFrames - written);
    NoteWait(ahead + static_cast<double>(written - 1) / 2, written);
    firstPlayed = at->Micros + FramesMicros(ahead);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  if (abandoned_ || queue_.empty()) return true;
  if (position_ == 0) queue_.front()->StartMicros.store(firstPlayed, std::memory_order_release);
  position_ += static_cast<uint32_t>(written) * FrameBytes;
  if (position_ >= queue_.front()->BufferLength) FinishFront();
  return true;
}

// ---- capture

uint32_t AlsaCaptureIo::FramesDue() {
  const auto now = std::chrono::steady_clock::now();
  if (!runningSince_) {
    runningSince_ = now;
    framesRead_ = 0;
  }
  const double seconds = std::chrono::duration<double>(now - *runningSince_).count();
  const double due = seconds * SampleRateHz * PaceSlack + PaceRoomFrames - static_cast<double>(framesRead_);
  return due >= 1 ? static_cast<uint32_t>(std::min(due, 1e9)) : 0;
}

bool AlsaCaptureIo::Transfer() {
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
    snd_pcm_start(pcm_);
    runningSince_.reset();  // started again after a stop or an overrun
  }
  const uint32_t due = FramesDue();
  if (due == 0) {
    std::this_thread::sleep_for(PaceWait);
    return true;
  }
  uint32_t ready = AvailableFrames();
  if (ready > 0 && ready < wakeFrames_ && ready < due) {
    // A sound server's plugin says the PCM is ready as soon as anything was
    // recorded, whatever it was set up to wake for, and every read is a
    // round through its client library: the thread sleeps until the rest
    // has come instead.
    std::this_thread::sleep_for(std::chrono::microseconds(FramesMicros(wakeFrames_ - ready)));
    ready = AvailableFrames();
  }
  const uint32_t avail = std::min(ready, due);
  if (avail == 0) return true;
  uint32_t room = BlockFramesConst;  // with no buffer queued, what is read away
  bool buffered = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!queue_.empty()) {
      const WaveHeader* h = queue_.front();
      room = (h->BufferLength - h->BytesRecorded.load(std::memory_order_relaxed)) / FrameBytes;
      buffered = true;
    }
  }
  // With no buffer to read into, the audio waits in the PCM while it can
  // hold another period: the tick is only late handing a buffer back, and
  // what is read away is lost. Only audio that would overrun the PCM is
  // read away, and then all of it until a buffer comes, so the PCM runs on.
  const int64_t spare = Sizes().BufferFrames - Sizes().PeriodFrames - static_cast<int64_t>(ready);
  if (!buffered && !overflowing_ && spare > 0) {
    WaitForQueue(std::chrono::microseconds(FramesMicros(static_cast<double>(spare))));
    return true;
  }
  const uint32_t frames = std::min(avail, room);
  scratch_.resize(2 * frames);
  const snd_pcm_sframes_t read = snd_pcm_readi(pcm_, scratch_.data(), frames);
  if (read < 0) {
    Recover(read);
    return true;
  }
  framesRead_ += static_cast<uint64_t>(read);
  // What is still to be read was recorded after the frames just read.
  const std::optional<Position> at = RunningPosition();
  int64_t firstRecorded = -1;
  if (at && read > 0) {
    const double behind = static_cast<double>(at->DelayFrames + read);
    NoteWait(behind - static_cast<double>(read - 1) / 2, read);
    firstRecorded = at->Micros - FramesMicros(behind);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  if (abandoned_) return true;
  if (!buffered || queue_.empty()) {
    // Nowhere to put the audio: it was read away so the PCM keeps running;
    // the gap counts once.
    if (!overflowing_) Dropped.fetch_add(1);
    overflowing_ = true;
    return true;
  }
  overflowing_ = false;
  WaveHeader* h = queue_.front();
  const uint32_t bytes = h->BytesRecorded.load(std::memory_order_relaxed);
  if (bytes == 0) h->StartMicros.store(firstRecorded, std::memory_order_release);
  std::memcpy(h->Data + bytes / 2, scratch_.data(), static_cast<size_t>(read) * FrameBytes);
  const uint32_t now = bytes + static_cast<uint32_t>(read) * FrameBytes;
  h->BytesRecorded.store(now, std::memory_order_release);
  if (now >= h->BufferLength) FinishFront();
  return true;
}

}  // namespace brevanto
