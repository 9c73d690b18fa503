#pragma once
// The measurement windows: one line each, made in the window's own file,
// and the table that lists them, which the main window's menu and
// MeasureWindows read. A new measurement window is its own files, its line
// and its place in the table; nothing else names its class.

#include <functional>
#include <memory>
#include <vector>

#include <QStyle>
#include <QWidget>

#include "app/MeasureWindowEntry.h"
#include "app/Workbench.h"
#include "ui/MeasurePlotWindow.h"

namespace brevanto {

// What a window is made with: the workbench it measures on, and the
// prompter, save dialog, number format and file stamps of the plot windows.
struct MeasureWindowServices {
  brevanto::Workbench& Workbench;
  MeasurePlotServices Plot;
};

// A window made from a line: the timers' hooks, and the Qt window they
// drive, which MeasureWindows places, shows and closes.
class MeasureWindowHandle : public MeasureTimerHooks {
 public:
  virtual QWidget& Widget() = 0;
  // The main window closes: no question, a running measurement stops.
  virtual void CloseWithOwner() { Widget().close(); }
};

struct MeasureWindowLine {
  MeasureWindowEntry Entry;
  QStyle::StandardPixmap Icon = QStyle::SP_FileIcon;  // the menu item's picture
  // Makes the window, hidden, owned by `owner` (the main window; none in tests).
  std::function<std::unique_ptr<MeasureWindowHandle>(const MeasureWindowServices&, QWidget* owner)> Make;
};

MeasureWindowLine SweepWindowLine();
MeasureWindowLine AveragingWindowLine();
MeasureWindowLine LocalizationWindowLine();
MeasureWindowLine ConvertMp3WindowLine();
MeasureWindowLine ReportWindowLine();

// In the order of the timers' calls and of closing; the menus keep their
// own order (MeasureWindowEntry::MenuOrder).
const std::vector<MeasureWindowLine>& MeasureWindowTable();

}  // namespace brevanto
