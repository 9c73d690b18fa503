#pragma once
// The one place where a failed action ends: the handler's exception becomes
// a message to the user, and nothing else of the action runs.

#include <exception>
#include <utility>

#include "engine/Prompter.h"

namespace brevanto {

template <typename Action>
bool RunHandler(Prompter& prompter, Action&& action) {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (const std::exception& e) {
    prompter.Message(e.what());
    return false;
  }
}

}  // namespace brevanto
