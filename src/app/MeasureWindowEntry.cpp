/*
 * Runs the main window's timer work over every window of the set, in table order. The refresh
 * first collects the windows whose refresh is due, then refreshes them. The status tick calls
 * StatusTick or IdleTick on each window. Both report whether any window holds the recording
 * meters.
 */
#include "app/MeasureWindowEntry.h"

#include <vector>

namespace brevanto {

bool RefreshMeasureWindows(MeasureWindowSet& windows) {
  // Asked first, so that no window's refresh decides another's.
  std::vector<MeasureTimerHooks*> due;
  for (size_t line = 0; line < windows.Count(); ++line) {
    if (windows.Line(line).RefreshDue()) due.push_back(&windows.Line(line));
  }
  for (MeasureTimerHooks* window : due) window->Refresh();
  bool meters = false;
  // The hook comes before the || so every window is asked, even after one has answered true.
  for (size_t line = 0; line < windows.Count(); ++line) meters = windows.Line(line).HoldsRecordingMeters() || meters;
  return meters;
}

bool MeasureWindowsHoldGenerator(MeasureWindowSet& windows) {
  for (size_t line = 0; line < windows.Count(); ++line) {
    if (windows.Line(line).HoldsGenerator()) return true;
  }
  return false;
}

bool TickMeasureWindows(MeasureWindowSet& windows) {
  bool meters = false;
  for (size_t line = 0; line < windows.Count(); ++line) {
    MeasureTimerHooks& window = windows.Line(line);
    if (window.HoldsRecordingMeters()) {
      window.StatusTick();
      meters = true;
    } else {
      window.IdleTick();
    }
  }
  return meters;
}

}  // namespace brevanto
