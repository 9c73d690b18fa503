#include "cli/BlockLimit.h"

namespace brevanto {

void BlockLimit::AppendRecordBlock(RecorderFlags& flags, const RecordedBlock& block) {
  if (!flags.Recording || Reached()) return;
  recorder_.AppendRecordBlock(flags, block);
  // A failed write stops the recording; that block is not in the file.
  if (!flags.Recording) return;
  if (++written_ == limit_) recorder_.StopRecording(flags);
}

}  // namespace brevanto
