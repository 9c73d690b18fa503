#include "ui/MeasureWindows.h"

#include <functional>

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

#include "files/TestStamp.h"
#include "ui/WindowPlacement.h"

namespace brevanto {

namespace {

// Runs `closing` when the watched window gets its close event: before the
// window's own handler, and the main window never refuses to close.
class CloseWatch final : public QObject {
 public:
  CloseWatch(QWidget& watched, std::function<void()> closing) : closing_(std::move(closing)) {
    watched.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closing_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closing_;
};

}  // namespace

MeasureWindows::MeasureWindows(const Services& services, QWidget* owner)
    : owner_(owner), stamp_{services.Stamp ? services.Stamp : StampSource(MakeTestStamp)}, fileDialog_(owner) {
  SaveDialog& dialog = services.Dialog ? *services.Dialog : fileDialog_;
  // Windows of the main window that live exactly as long as this object:
  // destroyed first, they leave the main window's children on their own.
  Workbench& workbench = services.Workbench;
  const MeasureBench bench{workbench.GetEngine(), workbench.Out().Devices(), workbench.In().Devices(),
                           workbench.Display()};
  const MeasureWindowServices made{workbench, {bench, services.Ask, dialog, services.Format, stamp_}};
  for (const MeasureWindowLine& line : MeasureWindowTable()) {
    windows_.push_back(line.Make(made, owner));
    // Escape closes the window as its close box does: a window whose
    // closing would lose a run asks first.
    QWidget& window = windows_.back()->Widget();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
  }
  if (owner) ownerCloseWatch_ = std::make_unique<CloseWatch>(*owner, [this] { CloseAll(); });
}

MeasureWindows::~MeasureWindows() {
  // Last made, first gone.
  while (!windows_.empty()) windows_.pop_back();
}

void MeasureWindows::CloseAll() {
  for (const auto& window : windows_) window->CloseWithOwner();
}

void MeasureWindows::Show(size_t line) {
  QWidget& window = windows_.at(line)->Widget();
  if (!window.isVisible()) CentreOver(window, owner_);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace brevanto
