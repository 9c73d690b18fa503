#pragma once
// A prompter that records every message and question and answers the
// questions from a script (Yes once the script is used up).

#include <deque>
#include <string>
#include <vector>

#include "engine/Prompter.h"

namespace brevanto {

class ScriptedPrompter : public Prompter {
 public:
  void Message(const std::string& text) override { messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    questions.push_back(text);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<bool> answers;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
};

}  // namespace brevanto
