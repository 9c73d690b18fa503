#include "cli/BlockLimit.h"

namespace brevanto {

void BlockLimit::AppendRecordBlock(SignalState& s, RecordSource source, int slot, int index) {
  if (!s.Recording || Reached()) return;
  recorder_.AppendRecordBlock(s, source, slot, index);
  // A failed write stops the recording; that block is not in the file.
  if (!s.Recording) return;
  if (++written_ == limit_) recorder_.StopRecording(s);
}

}  // namespace brevanto
