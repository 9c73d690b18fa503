#pragma once
// The measurement windows' file dialogs: Qt's file dialog in save mode,
// which asks before replacing a file, and in open mode for the files the
// windows read. It opens in the current directory, which is the output
// folder.

#include <QPointer>
#include <QWidget>

#include "measure/ExportFlow.h"

namespace brevanto {

class QtSaveDialog final : public SaveDialog {
 public:
  explicit QtSaveDialog(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  std::optional<std::string> AskSavePath(const SaveRequest& request) override;
  std::optional<std::string> AskOpenPath(const std::string& title, const std::string& filter) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace brevanto
