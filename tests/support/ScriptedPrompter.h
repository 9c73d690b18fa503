#pragma once
// A prompter that keeps every message and question and answers the questions
// from a script (Yes once the script is used up).

#include <deque>
#include <string>
#include <vector>

#include "engine/Prompter.h"

namespace brevanto::test {

class ScriptedPrompter final : public Prompter {
 public:
  void Message(const std::string& text) override { Messages.push_back(text); }
  bool Confirm(const std::string& text) override {
    Questions.push_back(text);
    if (Answers.empty()) return true;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }

  std::deque<bool> Answers;
  std::vector<std::string> Messages, Questions;
};

}  // namespace brevanto::test
