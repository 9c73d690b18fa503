#pragma once
// The virtual devices on the measurement road (FormatStreams.h): "Virtual
// Output" played into "Virtual Loopback" or "Virtual Room Mic" at any rate,
// sample format and channel count the devices list, output channel k
// feeding input channel k. The cable is computed at the stream's rate in
// double precision, so its noise reaches down to -160 dBFS and its filter
// corners up to 0.49 x the rate; both ends are rounded to the format's own
// samples, so a 16-bit stream is 16-bit. Both streams start on the same
// frame and never wait in a buffer: the capture's offset is 0, and the
// loop's latency is the cable's, exactly.
//
// Device time is the given Clock, as for the tick's virtual streams: Pump
// processes every frame up to its present, on the calling thread.

#include <memory>
#include <optional>
#include <string>

#include "audio/FormatStreams.h"
#include "audio/VirtualConfig.h"
#include "engine/Clock.h"

namespace brevanto {

enum class VirtualDuplexInput { Cable, RoomMic };

// Why these settings can not run at the plan's rate, naming the key: a
// corner above 0.49 x the rate, or a fault only the window's streams
// simulate (rate_ppm, glitch_s); nothing when they can.
std::optional<std::string> VirtualDuplexRefusal(const VirtualConfig& config, const DuplexPlan& plan);

// `plays`: whether the output plays the plan's stimulus (else it is
// silent). The streams open with config.Channels channels. The caller has
// checked the plan (VirtualDuplexRefusal, the listed range).
std::unique_ptr<DuplexRun> MakeVirtualDuplex(Clock& clock, const VirtualConfig& config, VirtualDuplexInput input,
                                             bool plays, const DuplexPlan& plan, unsigned seed);

}  // namespace brevanto
