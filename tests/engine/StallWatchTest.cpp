#include <gtest/gtest.h>

#include "engine/StallWatch.h"

namespace brevanto::test {
namespace {

// A device fed at `counts[i]` by the time `micros[i]`: the watch fires
// when the count stood still for the whole limit, never a microsecond early,
// and each delivery, however small, starts the wait again.
TEST(StallWatch, FiresAfterTheWholeLimitWithoutADelivery) {
  constexpr int64_t Limit = StallWatch::LimitMicros;
  struct Look {
    uint64_t Delivered;
    int64_t Micros;
    bool Stalled;
  };
  const Look looks[] = {
      {7, 100, false},            // started with 7 delivered at 0 µs
      {7, Limit - 1, false},      // a microsecond short of the limit
      {8, Limit, false},          // one delivery, just in time
      {8, 2 * Limit - 1, false},  // the wait starts from it
      {8, 2 * Limit, true},       // nothing for the whole limit
      {8, 3 * Limit, true},       // and it stays stalled
      {0, 3 * Limit + 1, false},  // a counter that wrapped delivered too
      {0, 4 * Limit + 1, true},
  };
  StallWatch watch;
  watch.Start(7, 0);
  for (const Look& l : looks) EXPECT_EQ(watch.Stalled(l.Delivered, l.Micros), l.Stalled) << l.Micros;
}

}  // namespace
}  // namespace brevanto::test
