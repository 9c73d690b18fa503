#pragma once
// "Virtual Loopback": a cable from the output's left and right channel to
// the input's, with latency, gain, a high-pass and a low-pass section per
// channel and the noise floor. It can also be wrong on purpose, so that the
// sound card report is tested against a known truth: a memoryless
// polynomial for 2nd and 3rd harmonics, crosstalk between the channels, a
// capture clock that runs faster or slower than the output's, a frame
// lost every so many seconds, and the path's faults: channels crossed, an
// input upside down, a band cut off steeply, a balance off centre and a DC
// offset. The cable without them records exactly what it always has.

#include <array>
#include <memory>

#include "audio/VirtualInput.h"
#include "dsp/Biquad.h"
#include "dsp/SincInterpolator.h"

namespace brevanto {

class VirtualCable final : public VirtualInput {
 public:
  VirtualCable(const VirtualConfig& config, unsigned seed);
  static int64_t LongestDelay(const VirtualConfig& config);
  StereoFrame Record(const DelayLine& played, int64_t t) override;

 private:
  // The analog side: the played frame bent, mixed and filtered.
  StereoFrame Analog(const StereoFrame& x);
  // Where the capture clock samples the analog side at frame t.
  double CapturePosition(int64_t t);
  StereoFrame Captured(double at) const;

  int64_t latency_;
  float gain_;
  dsp::Biquad hpL_, hpR_, lpL_, lpR_;
  NoiseFloor noise_;
  // The faults; none set keeps the cable's original path.
  bool faulty_;
  double c2_, c3_, leak_;
  bool swap_;
  double leftGain_, rightGain_;  // each input's sign and balance, beside gain_
  double dc_;                    // in samples
  std::array<dsp::Biquad, 4> bandL_, bandR_;
  bool band_;
  double rate_;                      // the capture clock's rate over the output's
  double glitchFrames_;              // 0 = never
  std::vector<StereoFrame> analog_;  // a ring of the analog side, by frame
  int64_t first_ = -1;               // the first frame recorded
  int64_t lost_ = 0;                 // frames lost so far
  double slip_ = 0;                  // frames the capture jumped back to stay in the ring
  std::shared_ptr<const dsp::SincInterpolator> interpolator_;
};

}  // namespace brevanto
