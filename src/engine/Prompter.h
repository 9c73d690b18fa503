#pragma once
// How engine-side code talks to the user: messages and yes/no questions.
// The window answers with message boxes, the command line with standard
// error, tests with a script of answers.

#include <string>

namespace brevanto {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Tell the user something. May be called while the engine lock is held, so
  // an implementation must not block waiting for the user (the window queues
  // its message box and shows it once the current handler has returned).
  virtual void Message(const std::string& text) = 0;
  // Ask a yes/no question; true for Yes. Never called under the engine lock.
  virtual bool Confirm(const std::string& text) = 0;
};

}  // namespace brevanto
