#pragma once
// The windows of the measurement window table, created hidden with the main
// window, and the calls of the main window's menu and timers into them.

#include <memory>
#include <stdexcept>
#include <vector>

#include <QWidget>

#include "app/MeasureWindowEntry.h"
#include "app/Workbench.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/StampSource.h"
#include "ui/MeasureWindowTable.h"
#include "ui/QtSaveDialog.h"

namespace brevanto {

class MeasureWindows final : public MeasureWindowSet {
 public:
  struct Services {
    brevanto::Workbench& Workbench;
    Prompter& Ask;
    FormatSettings Format;
    // Tests pass their own dialog and stamps; the program uses the file
    // dialog and the clock's date and time.
    SaveDialog* Dialog = nullptr;
    StampSource Stamp;
  };

  // `owner` is the main window: the windows belong to it (the desktop keeps
  // them above it and minimises them with it), open centred over it and
  // close when it closes.
  MeasureWindows(const Services& services, QWidget* owner);
  ~MeasureWindows() override;

  // Closes every window without a question: a running sweep or averaging
  // stops. The owner's closing does this.
  void CloseAll();

  size_t Count() override { return windows_.size(); }
  MeasureTimerHooks& Line(size_t line) override { return *windows_.at(line); }
  void Show(size_t line) override;

  // The window of class W, and its showing, for tests and tools.
  template <class W>
  W& Window() {
    for (const auto& handle : windows_) {
      if (W* window = dynamic_cast<W*>(&handle->Widget())) return *window;
    }
    throw std::logic_error("no such measurement window");
  }
  template <class W>
  void ShowWindow() {
    for (size_t line = 0; line < windows_.size(); ++line) {
      if (dynamic_cast<W*>(&windows_[line]->Widget())) return Show(line);
    }
    throw std::logic_error("no such measurement window");
  }

 private:
  QWidget* owner_;
  SharedStamp stamp_;
  std::unique_ptr<QObject> ownerCloseWatch_;
  QtSaveDialog fileDialog_;
  std::vector<std::unique_ptr<MeasureWindowHandle>> windows_;  // one per table line
};

}  // namespace brevanto
