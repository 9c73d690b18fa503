#pragma once
// The two ways a command fails, told apart by their exit status: a wrong
// option or value (2) and a failure while running (1).

#include <stdexcept>

namespace brevanto {

// A wrong option or value; the text names it.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure while running: a device refused, a file not writable.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// As a shell reports a program ended by Ctrl-C.
constexpr int ExitInterrupted = 130;

}  // namespace brevanto
