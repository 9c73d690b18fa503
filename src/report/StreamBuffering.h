#pragma once
// The report's latency as a program meets the loop. When the devices tell
// when they played and recorded, the analysis measures the path from the
// playback converter to the recording one; frames also wait in the streams
// on both sides, from being handed over to being played and from being
// recorded to being handed back. Pure; any thread.

#include <cstdint>
#include <optional>

#include "engine/StreamTiming.h"
#include "report/ReportRecord.h"

namespace brevanto::report {

// One stream over a run: its sizes and the mean wait of the frames it
// moved, nothing when it did not tell.
struct StreamWait {
  int64_t BufferFrames = 0;
  int64_t PeriodFrames = 0;
  std::optional<double> WaitMicros;
};

// The stream between two readings of it (StreamTiming.h).
StreamWait WaitBetween(const StreamTiming& first, const StreamTiming& last);

// For streams with buffers whose waits are known: each channel's latency
// becomes the round trip, its path delay is added beside it as
// `path_delay`, and the streams' sizes and waits are kept in the record.
// Streams without buffers (nothing waits) or that did not tell leave the
// report as it is; so does a refusal.
void AddStreamBuffering(Report& r, const StreamWait& playback, const StreamWait& recording);

}  // namespace brevanto::report
