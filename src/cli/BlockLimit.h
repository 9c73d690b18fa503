#pragma once
// Sits between the tick and the recorder and lets exactly the asked number
// of blocks through: the block that completes the count also finishes the
// file, on the tick, so no later block can slip in however late the UI
// thread looks. A recording of S seconds is then S x 10 blocks exactly, in
// real time as on the simulated clock.

#include <cstdint>

#include "engine/Tick.h"
#include "files/Recorder.h"

namespace brevanto {

class BlockLimit final : public RecorderPort {
 public:
  BlockLimit(Recorder& recorder, uint64_t blocks) : recorder_(recorder), limit_(blocks) {}

  void AppendRecordBlock(RecorderFlags& flags, const RecordedBlock& block) override;

  // Read under the engine lock.
  uint64_t Written() const { return written_; }
  bool Reached() const { return written_ >= limit_; }

 private:
  Recorder& recorder_;
  const uint64_t limit_;
  uint64_t written_ = 0;
};

}  // namespace brevanto
