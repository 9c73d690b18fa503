#pragma once
// A signal state with quiet data, the display settings the window starts
// with, the graph state of a colour scheme, and helpers that find what a
// plot painted.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "audio/DeviceLists.h"
#include "engine/SignalState.h"
#include "graph/Canvas.h"
#include "graph/DisplaySettings.h"
#include "graph/GraphState.h"

namespace brevanto::test {

class PlotFixture : public testing::Test {
 protected:
  void SetUp() override { UseScheme(DarkScheme); }

  void UseScheme(int scheme) {
    state_ = std::make_unique<SignalState>();
    display_ = DisplaySettings{};
    for (int p = 1; p <= 2; ++p) {
      display_.TimeScale[p] = 10;
      display_.WaveAmpScale[p] = 100;
      display_.FreqSpan[p] = 20;
      display_.SpecAmpScale[p] = 100;
      display_.LogSpectrum[p] = true;
    }
    display_.AverageShowGenerator = display_.AverageShowRecDev = true;
    display_.ColorScheme = scheme;
    graph_ = GraphState{};
    ApplyColorScheme(display_, graph_);
    SetMeasurePlotFrame(graph_);
  }

  SignalState& S() { return *state_; }
  DisplaySettings& Display() { return display_; }
  RecordingDevices& Devices() { return devices_; }
  const TraceColors& Trace(int set) const { return graph_.PlotColors.Trace[static_cast<size_t>(set)]; }

  // Rows of a column painted in the colour, top to bottom.
  static std::vector<int> RowsOf(Canvas& canvas, int x, Rgb color) {
    std::vector<int> rows;
    for (int y = 0; y < canvas.Height(); ++y) {
      if (canvas.Pixel(x, y) == color) rows.push_back(y);
    }
    return rows;
  }

  // Rightmost column of a row painted in the colour.
  static std::optional<int> LastColumnOf(Canvas& canvas, int y, Rgb color) {
    for (int x = canvas.Width() - 1; x >= 0; --x) {
      if (canvas.Pixel(x, y) == color) return x;
    }
    return std::nullopt;
  }

  struct Box {
    int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
    bool Empty() const { return Right < 0; }
  };

  // Bounding box of the pixels of one colour inside a region.
  static Box InkBox(Canvas& canvas, int x1, int y1, int x2, int y2, Rgb color) {
    Box box;
    for (int y = std::max(y1, 0); y < std::min(y2, canvas.Height()); ++y) {
      for (int x = std::max(x1, 0); x < std::min(x2, canvas.Width()); ++x) {
        if (canvas.Pixel(x, y) != color) continue;
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x);
        box.Bottom = std::max(box.Bottom, y);
      }
    }
    return box;
  }

  std::unique_ptr<SignalState> state_;
  DisplaySettings display_;
  RecordingDevices devices_;
  GraphState graph_;
};

}  // namespace brevanto::test
