#pragma once
// The measurement road (FormatStreams.h) on ALSA: both PCMs opened at the
// exact rate, sample format and channel count, with resampling switched
// off, and one I/O thread that owns them from the open to the close. It
// tops up the playback buffer each time the capture hands over a period,
// so one wait serves both directions. The caller only reads what the
// thread published; a thread stuck on its sound server is abandoned when
// the run goes (it closes its PCMs if it ever comes back).

#include <string>

#include "audio/DeviceLayer.h"

namespace brevanto {

struct AlsaDuplexDevice {
  std::string Pcm;  // the PCM name opened; empty: no such stream
  FormatRange Takes;
};

// Opens within AlsaAnswerDeadline, or is refused as not answering.
OpenResult<DuplexRun> OpenAlsaDuplex(const AlsaDuplexDevice& playback, const AlsaDuplexDevice& capture,
                                     const DuplexPlan& plan);

}  // namespace brevanto
