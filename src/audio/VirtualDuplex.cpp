/*
 * Simulates a measurement run at any standard rate, sample format and channel count, apart from
 * the hub: frames are made only when Pump finds the clock has moved on. Each block writes the
 * stimulus onto the output pair, rounds it through the run's sample encoding, stores every channel
 * in a power-of-two ring, then computes every input channel from that ring through the cable's or
 * the room mic's path, rounds again and keeps the input pair. The device layer calls
 * VirtualDuplexRefusal before MakeVirtualDuplex, so a run is only built for settings this path can
 * simulate.
 */
#include "audio/VirtualDuplex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "dsp/Biquad.h"

namespace brevanto {

namespace {

// Frames processed together, so each end is rounded to the format a block
// at a time.
constexpr int64_t BlockFrames = 4096;

// Decibels to an amplitude factor: -6 dB gives about 0.501.
double Linear(double db) { return std::pow(10.0, db / 20); }

// Below this the cable has no noise at all, so a bit-exact loop can be
// simulated even in float.
constexpr double SilentNoiseDb = -200;

// s24 is always the packed encoding here; the return after the switch is reached only for a value
// outside the enum.
SampleEncoding EncodingOf(SampleFormat format) {
  switch (format) {
    case SampleFormat::S16:
      return SampleEncoding::S16;
    case SampleFormat::S24:
      return SampleEncoding::S24Packed;
    case SampleFormat::S32:
      return SampleEncoding::S32;
    case SampleFormat::F32:
      return SampleEncoding::F32;
  }
  return SampleEncoding::S16;
}

// Floats through the format's own samples and back: what a stream of that
// format carries.
void Quantise(SampleEncoding encoding, std::vector<float>& samples, std::vector<uint8_t>& bytes) {
  // One encoded sample per float: 4096 stereo frames in S24Packed take 4096 x 2 x 3 = 24576 bytes;
  // the floats are then overwritten with what the encoding holds.
  bytes.resize(samples.size() * static_cast<size_t>(EncodedBytes(encoding)));
  EncodeSamples(encoding, samples.data(), samples.size(), bytes.data());
  DecodeSamples(encoding, bytes.data(), samples.size(), samples.data());
}

// The analog side of one input channel of the cable (VirtualCable.h's
// faults, at any rate, per channel; crosstalk and swapping within each
// pair of channels, 1-2, 3-4, ...).
struct CableChannel {
  dsp::Biquad HighPass, LowPass;
  std::array<dsp::Biquad, 4> Band;
  bool Banded = false;
  // For an even channel the gain and its sign; an odd channel also carries balance_db.
  double Gain = 1;  // gain, sign and balance
};

// The room mic's way from one loudspeaker.
struct Way {
  // Delay is in frames and includes the latency; Gain falls as 1/distance, equal to the cable gain
  // at the midpoint.
  int64_t Delay = 0;
  double Gain = 0;
};

class VirtualDuplexRun final : public DuplexRun {
 public:
  // plays_ needs both a playing output and a stimulus; sigma_ is zero at or below -200 dB, so
  // Noise then draws nothing.
  VirtualDuplexRun(Clock& clock, const VirtualConfig& config, VirtualDuplexInput input, bool plays,
                   const DuplexPlan& plan, unsigned seed)
      : clock_(clock),
        start_(clock.NowMicros()),
        plan_(plan),
        input_(input),
        plays_(plays && plan.Stimulus),
        channels_(static_cast<int>(config.Channels)),
        encoding_(EncodingOf(plan.Format.Format)),
        rate_(plan.Format.Rate),
        random_(seed),
        sigma_(config.NoiseDb <= SilentNoiseDb ? 0 : Linear(config.NoiseDb)),
        dc_(config.Dc),
        leak_(config.CrosstalkDb == NoLevelDb ? 0 : Linear(config.CrosstalkDb)),
        swap_(config.Swap) {
    // An absent harmonic gives a zero coefficient, leaving the bend as identity; h3 = -40 dB =
    // 0.01 gives c3 = 0.04 / 0.97, about 0.0412.
    const double h2 = config.H2Db == NoLevelDb ? 0 : Linear(config.H2Db);
    const double h3 = config.H3Db == NoLevelDb ? 0 : Linear(config.H3Db);
    c3_ = 4 * h3 / (1 - 3 * h3);
    c2_ = 2 * h2 * (1 + 0.75 * c3_);
    // The latency in this run's frames: the default 5 ms at 48000 Hz is 240 frames.
    latency_ = std::llround(config.LatencyMs / 1000 * rate_);
    int64_t longest = latency_;
    if (input_ == VirtualDuplexInput::RoomMic) {
      const double half = config.SpeakersM / 2, offset = config.MicCm / 100;
      for (int side = 0; side < 2; ++side) {
        // Side 0 is the left speaker. With the defaults at 48000 Hz, left is 1.1 m: 240 + 153.9
        // rounds to 394 frames, gain 0.708 / 1.1 = 0.644; right is 0.9 m: 366 frames, gain 0.787.
        const double distance = side == 0 ? half + offset : half - offset;
        rooms_[side] = {std::llround((config.LatencyMs / 1000 + distance / config.SoundSpeed) * rate_),
                        Linear(config.GainDb) * half / distance};
        longest = std::max(longest, rooms_[side].Delay);
      }
    }
    // A block's frames are all written before any is read, so the ring must span from the oldest
    // frame read, longest behind the block's first, to its last; 394 + 4096 + 1 rounds up to 8192.
    // A power of two lets PlayedAt mask instead of dividing.
    ringFrames_ = 1;
    while (ringFrames_ < longest + BlockFrames + 1) ringFrames_ *= 2;
    played_.assign(static_cast<size_t>(ringFrames_ * channels_), 0.0f);
    cable_.resize(static_cast<size_t>(channels_));
    for (int k = 0; k < channels_; ++k) {
      CableChannel& c = cable_[static_cast<size_t>(k)];
      // Any corner above 0 is built, since VirtualDuplexRefusal has already capped it at 0.49 x
      // the rate.
      if (config.HighPassHz > 0) c.HighPass = dsp::Biquad::HighPass(config.HighPassHz, rate_);
      if (config.LowPassHz > 0) c.LowPass = dsp::Biquad::LowPass(config.LowPassHz, rate_);
      c.Banded = config.BandHz > 0;
      for (size_t s = 0; c.Banded && s < c.Band.size(); ++s) {
        // The four Butterworth Q values, about 0.510, 0.601, 0.900 and 2.563.
        const double q = 1 / (2 * std::cos((2.0 * static_cast<double>(s) + 1) * std::numbers::pi / 16));
        c.Band[s] = dsp::Biquad::LowPass(config.BandHz, rate_, q);
      }
      // Even channels are the left of a pair (0, 2, ...), so balance_db goes to 1, 3, ...
      const bool left = k % 2 == 0;
      c.Gain = Linear(config.GainDb) * ((left ? config.InvertLeft : config.InvertRight) ? -1 : 1) *
               (left ? 1 : Linear(config.BalanceDb));
    }
    // Two floats a frame, reserving at most 60 s of frames ahead; a negative CaptureFrames
    // reserves nothing.
    capture_.reserve(static_cast<size_t>(2 * std::clamp<int64_t>(plan_.CaptureFrames, 0, 60 * plan.Format.Rate)));
  }

  void Pump() override {
    // Frames due since the run opened: 250000 us at 48000 Hz is 12000 frames, processed as 4096,
    // 4096 and 3808.
    const int64_t due = (clock_.NowMicros() - start_) * static_cast<int64_t>(rate_) / 1000000;
    while (next_ < due && captured_ < plan_.CaptureFrames) {
      Process(std::min(BlockFrames, due - next_));
    }
  }

  DuplexProgress Progress() const override {
    DuplexProgress p;
    p.CapturedFrames = captured_;
    // Output and input count the same frames, so a playing run has no offset between them.
    p.OffsetFrames = plays_ ? std::optional<int64_t>(0) : std::nullopt;
    // Nothing waits in a buffer.
    p.Playback = p.PlaybackFirst = p.Capture = p.CaptureFirst = StreamTiming{0, 0, 0, 0};
    return p;
  }

  std::vector<float> Captured(int64_t frames, int64_t from) const override {
    // captured_ minus what capture_ still holds is the frame number of its first entry, nonzero
    // once TakeCaptured has emptied it.
    return Slice(capture_, captured_ - static_cast<int64_t>(capture_.size() / 2), frames, from);
  }
  std::vector<float> TakeCaptured() override {
    std::vector<float> taken;
    // captured_ keeps counting, so later Captured calls still number frames from the run's start.
    taken.swap(capture_);
    return taken;
  }
  int Channels() const override { return channels_; }

 private:
  // Callers keep t non-negative (the delay checks in Heard) so the mask never sees a negative
  // frame.
  float& PlayedAt(int64_t t, int k) { return played_[static_cast<size_t>((t & (ringFrames_ - 1)) * channels_ + k)]; }

  void Process(int64_t frames) {
    const auto n = static_cast<size_t>(frames);
    const auto width = static_cast<size_t>(channels_);
    // The output: the stimulus on its pair, the rest silent.
    block_.assign(n * width, 0.0f);
    if (plays_) {
      const std::vector<float>& stimulus = *plan_.Stimulus;
      const auto total = static_cast<int64_t>(stimulus.size() / 2);
      // The stimulus is interleaved stereo; frames past its end stay silent.
      for (size_t i = 0; i < n && next_ + static_cast<int64_t>(i) < total; ++i) {
        const auto at = static_cast<size_t>(2 * (next_ + static_cast<int64_t>(i)));
        for (size_t c = 0; c < 2; ++c) {
          block_[i * width + static_cast<size_t>(plan_.OutPair[c])] =
              static_cast<float>(stimulus[at + c] * plan_.Volume);
        }
      }
      Quantise(encoding_, block_, bytes_);
    }
    // Every channel is stored, silent ones too, because crosstalk and the room mic read channels
    // other than the output pair.
    for (size_t i = 0; i < n; ++i) {
      for (int k = 0; k < channels_; ++k) PlayedAt(next_ + static_cast<int64_t>(i), k) = block_[i * width + k];
    }
    // The input, every channel, whether kept or not: filters and noise run on.
    for (size_t i = 0; i < n; ++i) {
      const int64_t t = next_ + static_cast<int64_t>(i);
      for (int k = 0; k < channels_; ++k) block_[i * width + static_cast<size_t>(k)] = static_cast<float>(Heard(t, k));
      // After gain, noise and offset, so each channel's faults follow it across; with an odd count
      // the last channel has no partner and stays put.
      if (swap_) {
        for (int k = 0; k + 1 < channels_; k += 2) std::swap(block_[i * width + k], block_[i * width + k + 1]);
      }
    }
    Quantise(encoding_, block_, bytes_);
    // Recording stops mid-block at CaptureFrames, though next_ still advances by the whole block.
    for (size_t i = 0; i < n && captured_ < plan_.CaptureFrames; ++i, ++captured_) {
      for (size_t c = 0; c < 2; ++c) capture_.push_back(block_[i * width + static_cast<size_t>(plan_.InPair[c])]);
    }
    next_ += frames;
  }

  // Gaussian with standard deviation sigma_; every input channel draws from the one generator in
  // channel order.
  double Noise() { return sigma_ > 0 ? sigma_ * normal_(random_) : 0.0; }

  double Heard(int64_t t, int k) {
    // Every input channel hears the same mix of output channels 0 and 1, with no filters or
    // offset; a speaker is silent until its delay has passed.
    if (input_ == VirtualDuplexInput::RoomMic) {
      const double mic = (t >= rooms_[0].Delay ? PlayedAt(t - rooms_[0].Delay, 0) * rooms_[0].Gain : 0) +
                         (t >= rooms_[1].Delay ? PlayedAt(t - rooms_[1].Delay, 1) * rooms_[1].Gain : 0);
      return mic + Noise();
    }
    const int64_t from = t - latency_;
    const auto bend = [this](double v) { return v + c2_ * v * v + c3_ * v * v * v; };
    double x = 0;
    // Before the latency the input is silence, yet it still passes through the filters so their
    // state runs on.
    if (from >= 0) {
      x = bend(PlayedAt(from, k));
      // k ^ 1 pairs 0 with 1 and 2 with 3; the last channel of an odd count has no partner.
      const int partner = k ^ 1;
      if (leak_ > 0 && partner < channels_) x += leak_ * bend(PlayedAt(from, partner));
    }
    CableChannel& c = cable_[static_cast<size_t>(k)];
    x = c.LowPass.Process(c.HighPass.Process(x));
    if (c.Banded) {
      for (dsp::Biquad& s : c.Band) x = s.Process(x);
    }
    // dc_ is a fraction of full scale, which is 1 for these float samples.
    return x * c.Gain + dc_ + Noise();
  }

  Clock& clock_;
  const int64_t start_;
  const DuplexPlan plan_;
  const VirtualDuplexInput input_;
  const bool plays_;
  const int channels_;
  const SampleEncoding encoding_;
  const double rate_;
  std::mt19937_64 random_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  const double sigma_, dc_, leak_;
  const bool swap_;
  double c2_ = 0, c3_ = 0;
  int64_t latency_ = 0;
  std::array<Way, 2> rooms_{};
  int64_t ringFrames_ = 1;
  std::vector<float> played_;  // a ring of the output's frames, all channels
  std::vector<CableChannel> cable_;
  int64_t next_ = 0;  // the first frame not processed
  std::vector<float> block_;
  std::vector<uint8_t> bytes_;
  std::vector<float> capture_;  // the input pair, interleaved: the last frames recorded
  int64_t captured_ = 0;        // frames recorded in all
};

}  // namespace

std::optional<std::string> VirtualDuplexRefusal(const VirtualConfig& config, const DuplexPlan& plan) {
  // At 8000 Hz the top is 3920 Hz, so the default lp_hz of 18000 is refused; at 44100 Hz it is
  // 21609 Hz and passes.
  const double top = 0.49 * plan.Format.Rate;
  const std::pair<const char*, double> corners[] = {
      {"hp_hz", config.HighPassHz}, {"lp_hz", config.LowPassHz}, {"band_hz", config.BandHz}};
  for (const auto& [key, hz] : corners) {
    if (hz > top) {
      return "BREVANTO_VIRTUAL " + std::string(key) + " " + std::to_string(std::lround(hz)) +
             " Hz is above 0.49 x the rate of " + std::to_string(plan.Format.Rate) + " Hz";
    }
  }
  // Refused at every rate and format on this path.
  if (config.RatePpm != 0 || config.GlitchS != 0) {
    return "BREVANTO_VIRTUAL rate_ppm and glitch_s are simulated on the 44100 Hz s16 streams only";
  }
  return std::nullopt;
}

std::unique_ptr<DuplexRun> MakeVirtualDuplex(Clock& clock, const VirtualConfig& config, VirtualDuplexInput input,
                                             bool plays, const DuplexPlan& plan, unsigned seed) {
  return std::make_unique<VirtualDuplexRun>(clock, config, input, plays, plan, seed);
}

}  // namespace brevanto
