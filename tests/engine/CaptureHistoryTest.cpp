#include "engine/CaptureHistory.h"

#include <gtest/gtest.h>

#include <vector>

namespace brevanto::test {
namespace {

// Frames numbered from 0 (left) and negated (right), a block at a time: the
// newest frames come out oldest first across the ring's wrap, and nothing
// comes out before enough have gone in.
TEST(CaptureHistory, GivesTheNewestFramesInOrderOnceEnoughCameIn) {
  CaptureHistory history;
  std::vector<int16_t> left, right;
  int frame = 0;
  auto append = [&] {
    Block l{}, r{};
    for (size_t i = 0; i < l.size(); ++i, ++frame) {
      l[i] = static_cast<int16_t>(frame % 30000);
      r[i] = static_cast<int16_t>(-(frame % 30000));
    }
    history.Append(l, r);
  };
  for (int block = 0; block < 14; ++block) append();  // 61740 frames
  EXPECT_TRUE(history.Newest(16384, left, right));
  EXPECT_FALSE(history.Newest(65536, left, right));
  for (int block = 0; block < 6; ++block) append();  // 88200 frames: the ring has wrapped
  for (int n : {4096, 16384, 65536}) {
    ASSERT_TRUE(history.Newest(n, left, right)) << n;
    ASSERT_EQ(left.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; i += 97) {
      const int expected = (frame - n + i) % 30000;
      ASSERT_EQ(left[static_cast<size_t>(i)], expected) << n << " at " << i;
      ASSERT_EQ(right[static_cast<size_t>(i)], -expected) << n << " at " << i;
    }
    EXPECT_EQ(left.back(), (frame - 1) % 30000);
  }
  EXPECT_FALSE(history.Newest(65537, left, right));
  EXPECT_FALSE(history.Newest(0, left, right));
}

}  // namespace
}  // namespace brevanto::test
