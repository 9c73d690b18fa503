#pragma once
// A save dialog that keeps what it was asked and answers with a set path
// (or a cancel when none is set).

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
  std::optional<std::string> answer;
  std::vector<SaveRequest> asked;
};

}  // namespace brevanto::test
