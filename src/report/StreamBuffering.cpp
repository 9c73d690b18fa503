/*
 * Turns two readings of a stream into its sizes and mean wait, then folds the waits of both
 * streams into the report's latency. AddStreamBuffering raises each `latency` figure by the sum of
 * both sides' waits and inserts just after it a `path_delay` copy that keeps the measured value.
 */
#include "report/StreamBuffering.h"

#include <iterator>

#include "report/Grades.h"

namespace brevanto::report {

namespace {

// Dereferences WaitMicros unchecked, so it is called only after AddStreamBuffering has checked
// that both waits are set; microseconds become ms.
StreamFigures FiguresOf(const StreamWait& w) { return {w.BufferFrames, w.PeriodFrames, *w.WaitMicros / 1000}; }

}  // namespace

StreamWait WaitBetween(const StreamTiming& first, const StreamTiming& last) {
  return {last.BufferFrames, last.PeriodFrames, MeanWaitMicros(first, last)};
}

void AddStreamBuffering(Report& r, const StreamWait& playback, const StreamWait& recording) {
  if (r.Refusal || !playback.WaitMicros || !recording.WaitMicros) return;
  if (playback.BufferFrames == 0 && recording.BufferFrames == 0) return;
  r.PlaybackStream = FiguresOf(playback);
  r.RecordingStream = FiguresOf(recording);
  const double waitMs = r.PlaybackStream->WaitMs + r.RecordingStream->WaitMs;
  // insert returns the new path figure, and ++f then steps past it, so the copy is never visited
  // again.
  for (auto f = r.Figures.begin(); f != r.Figures.end(); ++f) {
    if (f->Name != "latency") continue;
    Figure path = *f;
    path.Name = "path_delay";
    path.Caption = "Path delay beyond the streams' buffering";
    path.Rating = Grade::None;
    // With waits of 5.3 ms and 4.7 ms, a latency of 2 ms becomes 12 ms, and its path_delay stays 2
    // ms.
    f->Value += waitMs;
    f->Rating = GradeOf("latency", f->Value);
    // The path's figure follows the channel's latency, so each channel's
    // figures stay together in the report's order.
    f = r.Figures.insert(std::next(f), path);
  }
}

}  // namespace brevanto::report
