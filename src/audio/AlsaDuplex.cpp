/*
 * Opens one card's playback and capture PCMs as a duplex run that plays a stimulus and records an
 * input channel pair. OpenAlsaDuplex first checks the plan against what each device listed, then
 * opens both PCMs with exact parameters under AlsaAnswerDeadline, and turns any failure into a
 * refusal code and text. On success the PCMs pass to an AlsaDuplexIo whose Loop runs on a thread
 * owned by AlsaDuplexRun. The thread and the run share one Shared, guarded by its mutex: Loop
 * reads, writes and publishes progress and captured frames there, and the run hands them out. A
 * stamp frame timed on each side yields OffsetFrames, the capture frame recorded while playback
 * frame 0 played.
 */
#include "audio/AlsaDuplex.h"

#include <alsa/asoundlib.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/AlsaDeadline.h"
#include "audio/AlsaStreams.h"

namespace brevanto {

namespace {

// As the tick's streams buffer (AlsaDevices.h), at the stream's own rate.
constexpr unsigned DefaultBufferMicros = 150000;
constexpr unsigned DefaultPeriodMicros = 10000;

// The encodings of each user-facing format, the packed 24-bit one first
// (as the device probe lists them).
std::vector<std::pair<SampleEncoding, snd_pcm_format_t>> EncodingsOf(SampleFormat format) {
  // SetUp tries these in order and keeps the first the device accepts; an empty list leads to the
  // "format" refusal.
  switch (format) {
    case SampleFormat::S16:
      return {{SampleEncoding::S16, SND_PCM_FORMAT_S16_LE}};
    case SampleFormat::S24:
      return {{SampleEncoding::S24Packed, SND_PCM_FORMAT_S24_3LE}, {SampleEncoding::S24InFour, SND_PCM_FORMAT_S24_LE}};
    case SampleFormat::S32:
      return {{SampleEncoding::S32, SND_PCM_FORMAT_S32_LE}};
    case SampleFormat::F32:
      return {{SampleEncoding::F32, SND_PCM_FORMAT_FLOAT_LE}};
  }
  return {};
}

// Pcm is null whenever the open or the setup failed; Error then holds the negative ALSA code, and
// Refusal is filled only when one named parameter was refused.
struct OpenedPcm {
  snd_pcm_t* Pcm = nullptr;
  SampleEncoding Encoding = SampleEncoding::S16;
  StreamTiming Sizes{};
  int Error = 0;
  std::string Refusal{};  // what the device does not take, said
};

// Resets Pcm, so calling it again, or on a pair member that was never opened, does nothing.
void Close(OpenedPcm& p) {
  if (p.Pcm) snd_pcm_close(p.Pcm);
  p.Pcm = nullptr;
}

// The buffering asked for: near the road's own, or exactly what was asked.
int SetSizes(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, const DuplexPlan& plan, std::string& refusal) {
  // With no buffering asked, the sizes are only near the defaults. SetUp reads back the sizes
  // actually chosen once snd_pcm_hw_params has run.
  if (plan.BufferMicros == 0) {
    unsigned buffer = DefaultBufferMicros, period = DefaultPeriodMicros;
    int err = snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
    if (err >= 0) err = snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
    return err;
  }
  return SetExactSizes(pcm, hw, BufferRequest{plan.BufferMicros, plan.PeriodMicros}, plan.Format.Rate, refusal);
}

// The exact format, or the refusal naming what stood in the way. Nothing
// is left to the plug layer: resampling is off, and every parameter is
// set exactly or not at all.
int SetUp(OpenedPcm& p, bool capture, int channels, const DuplexPlan& plan) {
  snd_pcm_t* pcm = p.Pcm;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_sw_params_alloca(&sw);
  int err = 0;
  // A failure in these first steps leaves Refusal empty, so the caller reports the ALSA error text
  // instead.
  if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0 || (err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 0)) < 0 ||
      (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) {
    return err;
  }
  // Stays -EINVAL unless some encoding is accepted, so an empty list counts as a refusal too.
  err = -EINVAL;
  for (const auto& [encoding, alsa] : EncodingsOf(plan.Format.Format)) {
    if (snd_pcm_hw_params_set_format(pcm, hw, alsa) >= 0) {
      p.Encoding = encoding;
      err = 0;
      break;
    }
  }
  if (err < 0) {
    p.Refusal = std::string("format ") + std::string(SampleFormatName(plan.Format.Format));
    return err;
  }
  if ((err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels))) < 0) {
    p.Refusal = std::to_string(channels) + " channels";
    return err;
  }
  if ((err = snd_pcm_hw_params_set_rate(pcm, hw, plan.Format.Rate, 0)) < 0) {
    p.Refusal = "a rate of " + std::to_string(plan.Format.Rate) + " Hz";
    return err;
  }
  if ((err = SetSizes(pcm, hw, plan, p.Refusal)) < 0 || (err = snd_pcm_hw_params(pcm, hw)) < 0) return err;
  snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
  snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames);
  snd_pcm_hw_params_get_period_size(hw, &periodFrames, nullptr);
  p.Sizes.BufferFrames = static_cast<int64_t>(bufferFrames);
  p.Sizes.PeriodFrames = static_cast<int64_t>(periodFrames);
  // Playback starts once its buffer is full; capture is started by hand.
  const snd_pcm_uframes_t start = capture ? bufferFrames * 2 : bufferFrames - bufferFrames % periodFrames;
  if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
      (err = snd_pcm_sw_params_set_start_threshold(pcm, sw, start)) < 0 ||
      (err = snd_pcm_sw_params_set_avail_min(pcm, sw, periodFrames)) < 0) {
    return err;
  }
  // Both streams stamp on the monotonic clock, so the two sides' stamp times compared in Publish
  // share one clock.
  snd_pcm_sw_params_set_tstamp_mode(pcm, sw, SND_PCM_TSTAMP_ENABLE);
  snd_pcm_sw_params_set_tstamp_type(pcm, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
  return snd_pcm_sw_params(pcm, sw);
}

OpenedPcm OpenOne(const std::string& name, bool capture, int channels, const DuplexPlan& plan) {
  OpenedPcm p;
  // Non-blocking, so a busy device fails at once; later reads and writes may return -EAGAIN, which
  // Recover ignores.
  p.Error =
      snd_pcm_open(&p.Pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (p.Error < 0) {
    p.Pcm = nullptr;
    return p;
  }
  p.Error = SetUp(p, capture, channels, plan);
  // Closing on a failed setup makes a null Pcm the single sign of failure, while Error and Refusal
  // are kept for the message.
  if (p.Error < 0) Close(p);
  return p;
}

struct OpenedPair {
  OpenedPcm Playback, Capture;
};

// What the I/O thread and the run share.
struct Shared {
  std::mutex Mutex;
  std::condition_variable Ended;
  bool StopAsked = false;
  bool Done = false;
  std::vector<float> Capture;  // the input pair, interleaved, from frame Taken on
  int64_t Taken = 0;           // frames handed over and forgotten
  DuplexProgress Progress;
};

// One direction's counts on the I/O thread.
struct Direction {
  snd_pcm_t* Pcm = nullptr;
  SampleEncoding Encoding = SampleEncoding::S16;
  int Channels = 2;
  StreamTiming Timing;  // its sizes, and the waits as they add up
  double WaitFrameSum = 0;
  int64_t Moved = 0;                 // frames written or read
  std::optional<int64_t> StampedAt;  // microseconds of the stamp frame
  std::vector<uint8_t> Bytes;
  std::vector<float> Floats;

  // Keeps a frame-weighted sum of waits. WaitedFrames starts at -1, meaning no measure yet. For
  // example, a mean wait of 500 frames over 441 frames at 44100 Hz adds 220500 frame-frames, and
  // WaitSumMicros becomes 5000000, or about 11338 µs per frame.
  void NoteWait(double meanFrames, int64_t frames, uint32_t rate) {
    if (frames <= 0) return;
    WaitFrameSum += meanFrames * static_cast<double>(frames);
    Timing.WaitedFrames = std::max<int64_t>(Timing.WaitedFrames, 0) + frames;
    Timing.WaitSumMicros = WaitFrameSum * 1e6 / rate;
  }
};

class AlsaDuplexIo {
 public:
  AlsaDuplexIo(OpenedPair pcms, DuplexPlan plan, int playChannels, int captureChannels, std::shared_ptr<Shared> shared)
      : plan_(std::move(plan)), shared_(std::move(shared)) {
    play_.Pcm = pcms.Playback.Pcm;
    play_.Encoding = pcms.Playback.Encoding;
    play_.Channels = playChannels;
    play_.Timing = pcms.Playback.Sizes;
    play_.Timing.WaitedFrames = -1;
    cap_.Pcm = pcms.Capture.Pcm;
    cap_.Encoding = pcms.Capture.Encoding;
    cap_.Channels = captureChannels;
    cap_.Timing = pcms.Capture.Sizes;
    cap_.Timing.WaitedFrames = -1;
  }

  void Loop() {
    const uint32_t rate = plan_.Format.Rate;
    // One capture period in milliseconds plus one, never below 10: a 441-frame period at 44100 Hz
    // gives 11.
    const int waitMs = std::max(10, static_cast<int>(cap_.Timing.PeriodFrames * 1000 / rate) + 1);
    if (play_.Pcm) {
      snd_pcm_prepare(play_.Pcm);
      // After prepare the whole buffer is free, so this write reaches the start threshold and
      // playback runs before capture is started.
      Write();  // fills the buffer, which starts it
    }
    snd_pcm_prepare(cap_.Pcm);
    snd_pcm_start(cap_.Pcm);
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(shared_->Mutex);
        // A failure from Recover reaches Progress only through Publish, so the loop stops at its
        // next check.
        if (shared_->StopAsked || shared_->Progress.Failure) break;
        if (shared_->Progress.CapturedFrames >= plan_.CaptureFrames) break;
      }
      const int ready = snd_pcm_wait(cap_.Pcm, waitMs);
      if (ready < 0) Recover(cap_, ready, true);
      Read();
      if (play_.Pcm) Write();
      Publish();
    }
    // The thread closes its own PCMs, so the run never has to, even when it has detached the
    // thread.
    if (play_.Pcm) {
      snd_pcm_drop(play_.Pcm);
      snd_pcm_close(play_.Pcm);
    }
    snd_pcm_drop(cap_.Pcm);
    snd_pcm_close(cap_.Pcm);
    std::lock_guard<std::mutex> guard(shared_->Mutex);
    shared_->Done = true;
    shared_->Ended.notify_all();
  }

 private:
  void Recover(Direction& d, long err, bool capture) {
    // An xrun (-EPIPE) or a suspend (-ESTRPIPE) is counted before recovery. Capture must be
    // restarted by hand because its start threshold is never reached.
    if (err == -EAGAIN) return;
    if (err == -EPIPE || err == -ESTRPIPE) ++(capture ? overruns_ : underruns_);
    if (snd_pcm_recover(d.Pcm, static_cast<int>(err), 1) < 0) {
      failure_ = std::string(capture ? "the recording" : "the playback") +
                 " stream failed: " + snd_strerror(static_cast<int>(err));
      return;
    }
    if (capture) snd_pcm_start(d.Pcm);
  }

  void Write() {
    const uint32_t rate = plan_.Format.Rate;
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(play_.Pcm);
    if (avail < 0) {
      Recover(play_, avail, false);
      return;
    }
    if (avail == 0) return;
    const auto frames = static_cast<size_t>(avail);
    const size_t channels = static_cast<size_t>(play_.Channels);
    // Frames past the stimulus's end, and every channel outside OutPair, stay zero. The stimulus
    // is interleaved stereo, so its frame count is half its size.
    play_.Floats.assign(frames * channels, 0.0f);
    const std::vector<float>* stimulus = plan_.Stimulus.get();
    const auto stimulusFrames = static_cast<int64_t>(stimulus->size() / 2);
    for (size_t i = 0; i < frames; ++i) {
      const int64_t n = play_.Moved + static_cast<int64_t>(i);
      if (n >= stimulusFrames) break;
      for (size_t c = 0; c < 2; ++c) {
        play_.Floats[i * channels + static_cast<size_t>(plan_.OutPair[c])] =
            static_cast<float>((*stimulus)[static_cast<size_t>(2 * n) + c] * plan_.Volume);
      }
    }
    play_.Bytes.resize(frames * channels * static_cast<size_t>(EncodedBytes(play_.Encoding)));
    EncodeSamples(play_.Encoding, play_.Floats.data(), play_.Floats.size(), play_.Bytes.data());
    const snd_pcm_sframes_t written = snd_pcm_writei(play_.Pcm, play_.Bytes.data(), frames);
    if (written < 0) {
      Recover(play_, written, false);
      return;
    }
    play_.Moved += written;
    // The frames just written are the last of the delay.
    if (const std::optional<PcmPosition> at = RunningPosition(play_.Pcm)) {
      // The delay counts the frames queued ahead of the ones just written. Their mean wait is that
      // count plus half the block: a delay of 6615 after writing 441 gives 6174 + 220 = 6394
      // frames.
      const double ahead = static_cast<double>(at->DelayFrames - written);
      play_.NoteWait(ahead + static_cast<double>(written - 1) / 2, written, rate);
      // The stamp frame plays after the delay less the frames written since it. With Moved 7056,
      // StampFrames 7000 and a delay of 6615, it plays 6559 frames, about 148730 µs, after the
      // position's time.
      if (!play_.StampedAt && play_.Moved > plan_.StampFrames) {
        const double before = static_cast<double>(play_.Moved - plan_.StampFrames);
        play_.StampedAt = at->Micros + std::llround((static_cast<double>(at->DelayFrames) - before) * 1e6 / rate);
        // A snapshot of the timing at the moment of stamping, published as PlaybackFirst.
        playbackFirst_ = play_.Timing;
      }
    }
  }

  void Read() {
    const uint32_t rate = plan_.Format.Rate;
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(cap_.Pcm);
    if (avail < 0) {
      Recover(cap_, avail, true);
      return;
    }
    if (avail == 0) return;
    const auto frames = static_cast<size_t>(avail);
    const size_t channels = static_cast<size_t>(cap_.Channels);
    cap_.Bytes.resize(frames * channels * static_cast<size_t>(EncodedBytes(cap_.Encoding)));
    const snd_pcm_sframes_t read = snd_pcm_readi(cap_.Pcm, cap_.Bytes.data(), frames);
    if (read <= 0) {
      if (read < 0) Recover(cap_, read, true);
      return;
    }
    cap_.Floats.resize(static_cast<size_t>(read) * channels);
    DecodeSamples(cap_.Encoding, cap_.Bytes.data(), cap_.Floats.size(), cap_.Floats.data());
    // Only the two InPair channels are kept, interleaved as a stereo pair, until Publish moves
    // them.
    pending_.clear();
    for (size_t i = 0; i < static_cast<size_t>(read); ++i) {
      for (size_t c = 0; c < 2; ++c)
        pending_.push_back(cap_.Floats[i * channels + static_cast<size_t>(plan_.InPair[c])]);
    }
    cap_.Moved += read;
    // What is still to be read was recorded after the frames just read.
    if (const std::optional<PcmPosition> at = RunningPosition(cap_.Pcm)) {
      // The frames just read were recorded before the delay's unread frames, so the block's mean
      // age is delay + read - (read-1)/2.
      const double behind = static_cast<double>(at->DelayFrames + read);
      cap_.NoteWait(behind - static_cast<double>(read - 1) / 2, read, rate);
      if (!cap_.StampedAt && cap_.Moved > plan_.StampFrames) {
        // With a delay of 100, Moved 7056 and StampFrames 7000, the stamp frame was recorded 156
        // frames, about 3537 µs at 44100 Hz, before the position's time.
        const double after = static_cast<double>(at->DelayFrames + cap_.Moved - plan_.StampFrames);
        cap_.StampedAt = at->Micros - std::llround(after * 1e6 / rate);
        captureFirst_ = cap_.Timing;
      }
    }
  }

  void Publish() {
    std::lock_guard<std::mutex> guard(shared_->Mutex);
    DuplexProgress& p = shared_->Progress;
    // Capture stops at CaptureFrames: with 1000 asked, 900 held and 441 pending, only 100 frames
    // (200 floats) are kept and the rest are dropped.
    const auto room = static_cast<size_t>(2 * std::max<int64_t>(0, plan_.CaptureFrames - p.CapturedFrames));
    const size_t kept = std::min(room, pending_.size());
    shared_->Capture.insert(shared_->Capture.end(), pending_.begin(), pending_.begin() + static_cast<long>(kept));
    pending_.clear();
    p.CapturedFrames += static_cast<int64_t>(kept / 2);
    p.Playback = play_.Timing;
    p.Capture = cap_.Timing;
    p.PlaybackFirst = playbackFirst_;
    p.CaptureFirst = captureFirst_;
    p.Underruns = underruns_;
    p.Overruns = overruns_;
    if (failure_) p.Failure = failure_;
    // Computed once, after both sides are stamped. With StampFrames 7000 at 44100 Hz, a playback
    // stamp at 1000000 µs gives played0 = 841270. A capture stamp at 800000 is 41270 µs, or 1820
    // frames, earlier, so the offset is 8820.
    if (play_.StampedAt && cap_.StampedAt && !p.OffsetFrames) {
      // The capture frame recorded as playback frame 0 was played.
      const double rate = plan_.Format.Rate;
      const double played0 =
          static_cast<double>(*play_.StampedAt) - static_cast<double>(plan_.StampFrames) * 1e6 / rate;
      p.OffsetFrames = std::llround(static_cast<double>(plan_.StampFrames) +
                                    (played0 - static_cast<double>(*cap_.StampedAt)) * rate / 1e6);
    }
  }

  const DuplexPlan plan_;
  std::shared_ptr<Shared> shared_;
  Direction play_, cap_;
  StreamTiming playbackFirst_, captureFirst_;
  std::vector<float> pending_;
  uint32_t underruns_ = 0, overruns_ = 0;
  std::optional<std::string> failure_;
};

class AlsaDuplexRun final : public DuplexRun {
 public:
  AlsaDuplexRun(std::shared_ptr<Shared> shared, std::unique_ptr<AlsaDuplexIo> io, int channels)
      : shared_(std::move(shared)), channels_(channels) {
    // The thread's lambda owns the I/O object through a shared_ptr, so the object lives as long as
    // the thread does, detached or not.
    std::shared_ptr<AlsaDuplexIo> owned(std::move(io));
    thread_ = std::thread([owned] {
      pthread_setname_np(pthread_self(), "brevanto-alsa");
      owned->Loop();
    });
  }
  ~AlsaDuplexRun() override {
    std::unique_lock<std::mutex> lock(shared_->Mutex);
    shared_->StopAsked = true;
    // Waits at most AlsaAnswerDeadline for Loop to set Done. The thread is joined only once it has
    // finished.
    if (shared_->Ended.wait_for(lock, AlsaAnswerDeadline, [this] { return shared_->Done; })) {
      lock.unlock();
      thread_.join();
    } else {
      // Stuck on its sound server: it closes its PCMs if it ever comes back.
      thread_.detach();
    }
  }
  // Has nothing to do: the I/O thread moves the audio by itself.
  void Pump() override {}
  DuplexProgress Progress() const override {
    std::lock_guard<std::mutex> guard(shared_->Mutex);
    return shared_->Progress;
  }
  // Slice is given Taken, the number of frames already handed over, so that `from` counts capture
  // frames from the start of the run.
  std::vector<float> Captured(int64_t frames, int64_t from) const override {
    std::lock_guard<std::mutex> guard(shared_->Mutex);
    return Slice(shared_->Capture, shared_->Taken, frames, from);
  }
  // Hands over every frame held and advances Taken by their count, at two floats per frame.
  std::vector<float> TakeCaptured() override {
    std::lock_guard<std::mutex> guard(shared_->Mutex);
    std::vector<float> taken;
    taken.swap(shared_->Capture);
    shared_->Taken += static_cast<int64_t>(taken.size() / 2);
    return taken;
  }
  int Channels() const override { return channels_; }

 private:
  std::shared_ptr<Shared> shared_;
  int channels_;
  std::thread thread_;
};

OpenResult<DuplexRun> Refused(int code, const std::string& text) {
  OpenResult<DuplexRun> r;
  r.Code = code;
  r.Text = text;
  return r;
}

// The refusal of one device's stream, or nothing when the format, rate and
// channel pair are among what it listed.
std::optional<std::string> ListedRefusal(const AlsaDuplexDevice& d, const DuplexPlan& plan, bool capture,
                                         std::optional<int>& channels) {
  // When the device listed no channel counts, the run opens at least 2 channels, or as many as
  // reach the pair's higher channel: a pair of {2, 5} gives 6.
  const ChannelPair& pair = capture ? plan.InPair : plan.OutPair;
  if (auto refused = PairRefusal(d.Pcm, d.Takes, pair)) return refused;
  channels = ChannelsFor(d.Takes.Channels, plan, !capture);
  if (d.Takes.Channels.empty()) channels = std::max({2, pair[0] + 1, pair[1] + 1});
  if (!channels) return "channels " + PairText(pair) + ": " + d.Pcm + " takes " + RangeText(d.Takes);
  StreamFormat asked = plan.Format;
  asked.Channels = *channels;
  if (d.Takes.Rates.empty()) return std::nullopt;  // not asked when listed: the open tells
  return FormatRefusal(d.Pcm, d.Takes, asked);
}

}  // namespace

OpenResult<DuplexRun> OpenAlsaDuplex(const AlsaDuplexDevice& playback, const AlsaDuplexDevice& capture,
                                     const DuplexPlan& plan) {
  std::optional<int> playChannels, captureChannels;
  // An empty playback name makes the run capture-only: playChannels stays empty, and the I/O
  // thread gets no playback PCM and never calls Write.
  if (!playback.Pcm.empty()) {
    if (auto refused = ListedRefusal(playback, plan, false, playChannels)) return Refused(DeviceBadFormat, *refused);
  }
  if (auto refused = ListedRefusal(capture, plan, true, captureChannels)) return Refused(DeviceBadFormat, *refused);
  // The opening lambda captures copies, so an open that finishes after the deadline does not touch
  // this call's locals. The second lambda closes whatever such a late open returns.
  const std::optional<OpenedPair> opened = CallWithin<OpenedPair>(
      AlsaAnswerDeadline,
      [playback, capture, plan, playChannels, captureChannels] {
        OpenedPair pair;
        if (!playback.Pcm.empty()) {
          pair.Playback = OpenOne(playback.Pcm, false, *playChannels, plan);
          // A failed playback open skips capture entirely. The check below looks at playback
          // first, so it reports that failure.
          if (!pair.Playback.Pcm) return pair;
        }
        pair.Capture = OpenOne(capture.Pcm, true, *captureChannels, plan);
        // When capture fails, playback is closed too, so a failed open leaves nothing open.
        if (!pair.Capture.Pcm) Close(pair.Playback);
        return pair;
      },
      [](OpenedPair& late) {
        Close(late.Playback);
        Close(late.Capture);
      });
  // An empty result means the open did not finish within the deadline.
  if (!opened) return Refused(DeviceNotAnswering, DeviceErrorText(DeviceNotAnswering));
  // Playback is checked before capture, and a direction with no device or no error is skipped. A
  // refusal whose text mentions frames is reported as a buffering refusal, without the listed
  // range.
  for (const auto& [p, d] : {std::pair{&opened->Playback, &playback}, std::pair{&opened->Capture, &capture}}) {
    if (d->Pcm.empty() || p->Error >= 0) continue;
    if (!p->Refusal.empty()) {
      const bool sizes = p->Refusal.find("frames") != std::string::npos;
      return Refused(sizes ? DeviceBadBuffering : DeviceBadFormat,
                     d->Pcm + " does not take " + p->Refusal +
                         (sizes || d->Takes.Rates.empty() ? "" : "; it takes " + RangeText(d->Takes)));
    }
    // -EINVAL with no named refusal still counts as a format refusal; any other error is mapped by
    // OpenErrorCode.
    const int code = p->Error == -EINVAL ? DeviceBadFormat : OpenErrorCode(p->Error);
    return Refused(code, d->Pcm + ": " + snd_strerror(p->Error));
  }
  auto shared = std::make_shared<Shared>();
  // Reserves room for up to 60 seconds of stereo frames: at 48 kHz that is at most 2880000 frames,
  // or 5760000 floats.
  shared->Capture.reserve(static_cast<size_t>(2 * std::min<int64_t>(plan.CaptureFrames, 60 * plan.Format.Rate)));
  // playChannels is 0 when there is no playback device.
  auto io = std::make_unique<AlsaDuplexIo>(*opened, plan, playChannels.value_or(0), *captureChannels, shared);
  OpenResult<DuplexRun> r;
  r.Device = std::make_unique<AlsaDuplexRun>(shared, std::move(io), *captureChannels);
  return r;
}

}  // namespace brevanto
