#pragma once
// A save dialog that keeps what it was asked and answers with a set path
// (or a cancel when none is set); files to open likewise.

#include <optional>
#include <string>
#include <vector>

#include "measure/ExportFlow.h"

namespace brevanto::test {

class FakeSaveDialog : public SaveDialog {
 public:
  std::optional<std::string> AskSavePath(const SaveRequest& request) override {
    asked.push_back(request);
    return answer;
  }
  std::optional<std::string> AskOpenPath(const std::string& title, const std::string& /*filter*/) override {
    openAsked.push_back(title);
    return openAnswer;
  }
  std::optional<std::string> answer, openAnswer;
  std::vector<SaveRequest> asked;
  std::vector<std::string> openAsked;
};

}  // namespace brevanto::test
