#pragma once
// The watch on a recording device that has stopped delivering: closed,
// unplugged, or behind a sound server that no longer answers. A run that
// waits for its audio would otherwise never end. The report's run and every
// command watch their device with it, so the user reads one message
// whichever notices first.

#include <cstdint>

namespace brevanto {

class StallWatch {
 public:
  // How long a device may deliver nothing.
  static constexpr int64_t LimitMicros = 3000000;
  // What the user is told when it has.
  static constexpr const char* Message =
      "The recording device delivered no audio for 3 s; is it still connected, and does its sound server answer?";

  // From now on, with `delivered` what the device has delivered so far (any
  // count that grows with each delivery: buffers, frames).
  void Start(uint64_t delivered, int64_t nowMicros) {
    delivered_ = delivered;
    sinceMicros_ = nowMicros;
  }
  // True once `delivered` has stayed the same for LimitMicros; a change
  // starts the wait again.
  bool Stalled(uint64_t delivered, int64_t nowMicros) {
    if (delivered != delivered_) {
      Start(delivered, nowMicros);
      return false;
    }
    return nowMicros - sinceMicros_ >= LimitMicros;
  }

 private:
  uint64_t delivered_ = 0;
  int64_t sinceMicros_ = 0;
};

}  // namespace brevanto
