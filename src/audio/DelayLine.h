#pragma once
// What the virtual output played, frame by frame, kept for as long as the
// longest delay any virtual input hears it with.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brevanto {

struct StereoFrame {
  float L = 0, R = 0;
};

class DelayLine {
 public:
  // Holds at least the frames t - longestDelay .. t.
  explicit DelayLine(int64_t longestDelay) {
    size_t size = 1024;
    while (size < static_cast<size_t>(longestDelay) + 1) size *= 2;
    ring_.assign(size, StereoFrame{});
    mask_ = size - 1;
  }

  void Store(int64_t t, const StereoFrame& frame) { ring_[Index(t)] = frame; }
  const StereoFrame& At(int64_t t) const { return ring_[Index(t)]; }
  void Silence() { ring_.assign(ring_.size(), StereoFrame{}); }

 private:
  size_t Index(int64_t t) const { return static_cast<size_t>(t) & mask_; }

  std::vector<StereoFrame> ring_;
  size_t mask_ = 0;
};

}  // namespace brevanto
