// Calls that may hang on a sound server: answered in time, or abandoned with
// their late result cleaned up by the thread that produced it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "audio/AlsaDeadline.h"

namespace brevanto::test {
namespace {

using namespace std::chrono_literals;

TEST(CallWithin, ReturnsWhatAPromptCallGives) {
  const std::optional<int> r = CallWithin<int>(AlsaAnswerDeadline, [] { return 42; });
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, 42);
}

TEST(CallWithin, AbandonsAStuckCallAndHandsItsLateResultToTheCleanUp) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<int> discarded;
  const std::optional<int> r = CallWithin<int>(
      50ms,
      [released] {
        released.wait();
        return 7;
      },
      [&discarded](int& late) { discarded.set_value(late); });
  EXPECT_FALSE(r.has_value());
  release.set_value();
  std::future<int> late = discarded.get_future();
  ASSERT_EQ(late.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(late.get(), 7);
}

}  // namespace
}  // namespace brevanto::test
