#pragma once
// The engine's messages on standard error, one line each, as the command
// line has no one to click a message box away. Questions are answered No:
// nothing the command line does may go ahead on an unanswered question.

#include <mutex>
#include <ostream>
#include <string>

#include "engine/Prompter.h"

namespace brevanto {

class CliPrompter final : public Prompter {
 public:
  explicit CliPrompter(std::ostream& err) : err_(err) {}

  // May come from the tick thread (a recorder or device message), hence the lock.
  void Message(const std::string& text) override;
  bool Confirm(const std::string& text) override;

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

// A message of the window's boxes as one line: their line breaks become blanks.
std::string OneLine(const std::string& text);

}  // namespace brevanto
