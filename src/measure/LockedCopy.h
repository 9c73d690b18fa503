#pragma once
// How the measurements take what they show from the signal state: the copy
// is made under the engine lock and drawn or written after it, so the tick
// never waits for a drawing or a file.

#include <utility>

#include "engine/Engine.h"

namespace brevanto {

// Runs `copy` on the state under the engine lock and returns what it returns.
template <typename Copy>
auto CopyUnderLock(Engine& engine, Copy&& copy) {
  auto lock = engine.Lock();
  return std::forward<Copy>(copy)(engine.State());
}

}  // namespace brevanto
