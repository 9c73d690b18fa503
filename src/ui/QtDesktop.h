#pragma once
// The desktop services of the main window through Qt: the folder dialog, the
// user's file manager and viewers, and detached helper programs.

#include <QPointer>
#include <QWidget>

#include "app/Desktop.h"

namespace brevanto {

class QtDesktop final : public Desktop {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }

  std::optional<std::string> BrowseForFolder(const std::string& title, const std::string& start) override;
  bool OpenWithViewer(const std::string& path) override;
  std::string FindProgram(const std::string& name) override;
  void StartProgram(const std::string& program, const std::vector<std::string>& arguments) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace brevanto
