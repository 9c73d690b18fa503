/*
 * Runs the virtual devices' shared time line. Each call that takes the hub lock through LockAtNow
 * first catches up every frame from next_ to the clock's present frame. For each frame, the
 * attached playback gives a frame, which goes into the delay line, and then each attached capture
 * records that frame. Both stream kinds only move the headers their callers queue: each header
 * gets its first frame's microsecond stamped and is flagged Done when it fills or is returned.
 */
#include "audio/VirtualHub.h"

#include <algorithm>
#include <cmath>

#include "engine/SignalFormat.h"

namespace brevanto {

namespace {

constexpr uint32_t FrameBytes = 4;

int16_t ToSample(float v) { return static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0f, 32767.0f)); }

}  // namespace

// ---- hub ----

VirtualHub::VirtualHub(Clock& clock, int64_t longestDelay) : clock_(clock), played_(longestDelay) {
  next_ = FrameNow();
}

// Truncates, so the frame counts as due only once its whole start has passed: at 44100 Hz, 500 µs
// gives frame 22 (22.05).
int64_t VirtualHub::FrameNow() const { return clock_.NowMicros() * SampleRateHz / 1000000; }

void VirtualHub::CatchUp() {
  const int64_t now = FrameNow();
  if (!output_ && inputs_.empty()) {
    // Nobody listens: the delay line only has to hold silence.
    if (now > next_) played_.Silence();
    // The max keeps next_ from moving back if the present frame is behind it.
    next_ = std::max(next_, now);
    return;
  }
  // Processes frames next_ through now - 1. Storing comes before the inputs run, so an input with
  // a zero delay reads the frame it is given.
  for (; next_ < now; ++next_) {
    const StereoFrame frame = output_ ? output_->NextFrame(next_) : StereoFrame{};
    played_.Store(next_, frame);
    if (keepPlayed_ && output_) {
      keptPlayed_.push_back(ToSample(frame.L));
      keptPlayed_.push_back(ToSample(frame.R));
    }
    for (VirtualCapture* input : inputs_) input->ProcessFrame(next_);
  }
}

bool VirtualHub::Attach(VirtualPlayback* output) {
  // The hub has one output; a second attach is refused and leaves the first in place.
  if (output_) return false;
  output_ = output;
  return true;
}

void VirtualHub::Detach(VirtualPlayback* output) {
  // A stream that is not the attached output leaves the attached one alone.
  if (output_ == output) output_ = nullptr;
}

void VirtualHub::Attach(VirtualCapture* input) { inputs_.push_back(input); }

void VirtualHub::Detach(VirtualCapture* input) { std::erase(inputs_, input); }

// ---- playback ----

VirtualPlayback::~VirtualPlayback() {
  // Catching up first plays the frames already due from this queue before the remaining headers
  // are returned as Done.
  auto lock = hub_->LockAtNow();
  ReturnAll();
  hub_->Detach(this);
}

void VirtualPlayback::Write(WaveHeader& header) {
  auto lock = hub_->LockAtNow();
  queue_.push_back(&header);
  // Underruns count only after the first write, so an idle stream before any write is not
  // starving.
  started_ = true;
}

void VirtualPlayback::Poll() { auto lock = hub_->LockAtNow(); }

void VirtualPlayback::Reset() {
  auto lock = hub_->LockAtNow();
  ReturnAll();
  started_ = false;
}

uint32_t VirtualPlayback::GetVolume() const {
  auto lock = hub_->Lock();
  return volume_;
}

void VirtualPlayback::SetVolume(uint32_t volume) {
  auto lock = hub_->LockAtNow();  // frames already due keep the old volume
  volume_ = volume;
}

uint32_t VirtualPlayback::Underruns() const {
  auto lock = hub_->Lock();
  return underruns_;
}

StereoFrame VirtualPlayback::NextFrame(int64_t t) {
  if (queue_.empty()) {
    // Counts one underrun per dry spell: the first empty frame after a start counts, and later
    // empty frames do not until a frame plays again.
    if (started_ && !starving_) ++underruns_;
    starving_ = started_;
    return {};
  }
  starving_ = false;
  WaveHeader& h = *queue_.front();
  if (position_ == 0) h.StartMicros.store(VirtualHub::MicrosOf(t), std::memory_order_release);
  // position_ counts bytes and Data counts 16-bit samples, so halving gives the left sample of the
  // frame; each frame is 4 bytes.
  const int16_t* frame = h.Data + position_ / 2;
  // The low 16 bits scale the left channel and the high 16 bits the right. 0xFFFF gives 1.0, and
  // 0x8000 gives about 0.5.
  const StereoFrame out{frame[0] * static_cast<float>(volume_ & 0xFFFF) / 65535.0f,
                        frame[1] * static_cast<float>(volume_ >> 16) / 65535.0f};
  position_ += FrameBytes;
  if (position_ >= h.BufferLength) {
    position_ = 0;
    queue_.pop_front();
    // The release store makes the played header's stamp visible before the Done flag.
    h.Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  }
  return out;
}

void VirtualPlayback::ReturnAll() {
  for (WaveHeader* h : queue_) h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  queue_.clear();
  position_ = 0;
}

// ---- capture ----

VirtualCapture::VirtualCapture(std::shared_ptr<VirtualHub> hub, std::unique_ptr<VirtualInput> input)
    : hub_(std::move(hub)), input_(std::move(input)) {}

VirtualCapture::~VirtualCapture() {
  auto lock = hub_->LockAtNow();
  hub_->Detach(this);
}

void VirtualCapture::AddBuffer(WaveHeader& header) {
  auto lock = hub_->LockAtNow();
  queue_.push_back(&header);
}

void VirtualCapture::Start() {
  auto lock = hub_->LockAtNow();
  started_ = true;
}

void VirtualCapture::Poll() { auto lock = hub_->LockAtNow(); }

// Headers are returned as Done with whatever was recorded so far, even part-full.
void VirtualCapture::Reset() {
  auto lock = hub_->LockAtNow();
  for (WaveHeader* h : queue_) h->Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  queue_.clear();
  started_ = false;
}

uint32_t VirtualCapture::Overruns() const {
  auto lock = hub_->Lock();
  return overruns_;
}

// The input's path runs on every frame while the stream is attached, started
// or not: its filters and noise carry from each frame to the next.
void VirtualCapture::ProcessFrame(int64_t t) { Push(input_->Record(hub_->Played(), t), t); }

void VirtualCapture::Push(const StereoFrame& heard, int64_t t) {
  // The input path has already run for this frame, so an unstarted stream drops the sample and
  // keeps the filter state.
  if (!started_) return;
  if (queue_.empty()) {
    if (!overflowing_) ++overruns_;
    overflowing_ = true;
    return;
  }
  overflowing_ = false;
  WaveHeader& h = *queue_.front();
  const uint32_t bytes = h.BytesRecorded.load(std::memory_order_relaxed);
  if (bytes == 0) h.StartMicros.store(VirtualHub::MicrosOf(t), std::memory_order_release);
  int16_t* frame = h.Data + bytes / 2;
  frame[0] = ToSample(heard.L);
  frame[1] = ToSample(heard.R);
  // The release store after writing both samples lets a reader that loads the count with acquire
  // see the samples it covers.
  h.BytesRecorded.store(bytes + FrameBytes, std::memory_order_release);
  if (bytes + FrameBytes >= h.BufferLength) {
    queue_.pop_front();
    h.Flags.fetch_or(WaveHeader::Done, std::memory_order_release);
  }
}

}  // namespace brevanto
