#pragma once
// The newest frames a slot analysed, both channels, longer than one block:
// what the window thread's larger analyser sizes read. The tick appends each
// block as it analyses it, under the engine lock; a reader copies the
// newest frames out under the same lock and transforms them after
// releasing it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/SignalFormat.h"

namespace brevanto {

class CaptureHistory {
 public:
  // The most a reader can ask for: the largest analyser size.
  static constexpr int Frames = 65536;

  CaptureHistory() : left_(Frames), right_(Frames) {}

  // The tick, for each block the slot analyses.
  void Append(const Block& left, const Block& right);
  // Forgets every frame: a newly opened device's spectrum mixes in none of
  // the previous device's.
  void Clear() {
    end_ = 0;
    filled_ = 0;
  }
  // The newest `frames` frames, oldest first, into `left` and `right`;
  // false, copying nothing, while fewer than that have been appended (or
  // `frames` is past Frames).
  bool Newest(int frames, std::vector<int16_t>& left, std::vector<int16_t>& right) const;

 private:
  std::vector<int16_t> left_, right_;
  size_t end_ = 0;     // where the next frame goes
  size_t filled_ = 0;  // frames appended, up to Frames
};

}  // namespace brevanto
