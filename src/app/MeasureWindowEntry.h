#pragma once
// The measurement windows as the main window's menu and timers see them,
// without any window: each is one line of the window table
// (ui/MeasureWindowTable.h), which gives its menu item, the devices it
// needs, the generator mode its opening sets, how its window is made, and
// the hooks below. The menu, the device question, the timers and the
// close-all path loop over the lines, so a new measurement window is its
// own files and one line in the table.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/SignalParts.h"

namespace brevanto {

enum class MeasureMenu { File, Tests };

struct MeasureWindowEntry {
  std::string MenuText;
  // The menu item's object name, which the tests find it by.
  std::string ActionName;
  MeasureMenu Menu = MeasureMenu::Tests;
  // The items of one menu stand in this order, which need not be the
  // table's: the timers and the close-all path take the table's.
  int MenuOrder = 0;
  bool SeparatorBefore = false;  // a line above the item in its menu
  // Opening asks "... is not opened! Continue?" while the playback device or
  // recording device 2 is closed, and opens nothing on No.
  bool NeedsDevices = false;
  // The generator's mode on opening; the generator panel's buttons stay.
  std::optional<GeneratorMode> Mode{};
};

// What the main window's timers call on a window made from a table line: on
// the UI thread, without the engine lock (a hook takes it for what it reads).
class MeasureTimerHooks {
 public:
  virtual ~MeasureTimerHooks() = default;

  // The 100 ms refresh: every window is asked whether its refresh is due
  // before any refreshes, then the due ones refresh in table order.
  virtual bool RefreshDue() { return false; }
  virtual void Refresh() {}
  // Whether the window steps a measurement on the status timer that shows
  // the recording levels in step with it (a running sweep): the refresh then
  // leaves the main window's recording meters alone, and the status timer
  // fills them after the window's StatusTick.
  virtual bool HoldsRecordingMeters() { return false; }
  // The 500 ms status timer: StatusTick while the window holds the meters,
  // IdleTick otherwise.
  virtual void StatusTick() {}
  virtual void IdleTick() {}
  // Whether the window's measurement has the generator now: it plays what
  // the measurement set until this ends, when the main window puts back
  // the generator the user had set.
  virtual bool HoldsGenerator() { return false; }
};

// The windows made from the table, line by line in its order.
class MeasureWindowSet {
 public:
  virtual ~MeasureWindowSet() = default;

  virtual size_t Count() = 0;
  virtual MeasureTimerHooks& Line(size_t line) = 0;
  // Shows the window of `line` over the main window, raised; the menu item
  // has asked its question and set the generator's mode first.
  virtual void Show(size_t line) = 0;
};

// The timers' part of every window, in table order. Both return whether a
// window holds the recording meters (a running sweep): after the refreshes,
// and as the status timer found it.
bool RefreshMeasureWindows(MeasureWindowSet& windows);
bool TickMeasureWindows(MeasureWindowSet& windows);
// Whether any window holds the generator.
bool MeasureWindowsHoldGenerator(MeasureWindowSet& windows);

}  // namespace brevanto
