#pragma once
// ALSA calls that may wait on a sound server (opening a PCM that goes
// through one, preparing, starting, dropping, closing) wait for ever when
// the server is stuck: a frozen PulseAudio answers neither with sound nor
// with an error. Such calls run on a thread of their own, and whoever needs
// their answer waits no longer than AlsaAnswerDeadline. A call still running
// then is abandoned: its thread is left to end on its own, and whatever it
// produces after that goes to a clean-up instead of the caller.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace brevanto {

// A working server answers in milliseconds; a loaded machine may take a
// little longer. Long enough not to give up on those, short enough that a
// command still ends within seconds when the server is stuck.
constexpr std::chrono::milliseconds AlsaAnswerDeadline{2000};

// Runs `call` on a thread of its own and returns its result when it comes
// within `deadline`. Otherwise returns nothing, and the result the call
// gives later, if ever, goes to `discard` on that thread.
template <typename T>
std::optional<T> CallWithin(std::chrono::milliseconds deadline, std::function<T()> call,
                            std::function<void(T&)> discard = {}) {
  struct Pending {
    std::mutex Mutex;
    std::condition_variable Done;
    std::optional<T> Result;
    bool Abandoned = false;
  };
  auto pending = std::make_shared<Pending>();
  std::thread([pending, call = std::move(call), discard = std::move(discard)] {
    T result = call();
    std::unique_lock<std::mutex> lock(pending->Mutex);
    if (pending->Abandoned) {
      lock.unlock();
      if (discard) discard(result);
      return;
    }
    pending->Result = std::move(result);
    pending->Done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(pending->Mutex);
  if (pending->Done.wait_for(lock, deadline, [&] { return pending->Result.has_value(); })) {
    return std::move(pending->Result);
  }
  pending->Abandoned = true;
  return std::nullopt;
}

}  // namespace brevanto
