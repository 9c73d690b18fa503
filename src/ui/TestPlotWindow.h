#pragma once
// What the sine sweep and the averaging windows share: a plot drawn whole
// under the engine lock and shown in one piece, a File menu that saves the
// results as a table or the plot as last drawn, and the date stamp of the
// default file names.

#include <functional>
#include <string>

#include <QMainWindow>

#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "files/NumberFormat.h"
#include "graph/GraphState.h"
#include "measure/ExportFlow.h"
#include "measure/StampSource.h"
#include "ui/TestPlotView.h"

namespace brevanto {

struct TestPlotServices {
  Engine& Bench;
  Prompter& Ask;
  SaveDialog& Dialog;
  GraphState& Graph;
  FormatSettings Format;
  StampSource Stamp;
};

class TestPlotWindow : public QMainWindow {
 public:
  TestPlotView& Plot() { return *plot_; }

 protected:
  // A fixed-size, stay-on-top window with a client area of `clientSize`
  // whose top left holds the plot image.
  TestPlotWindow(const TestPlotServices& services, Qt::WindowFlags buttons, const QSize& clientSize);

  QWidget* Client() { return client_; }
  // The File menu: the table command under `tableCaption`, then the picture.
  void AddFileMenu(const QString& tableCaption, const QString& tableName, std::function<void()> saveTable,
                   std::function<void()> savePicture);
  // Fixes the window to its laid-out size.
  void FixSize();

  using PlotDrawer = std::function<void(Canvas&, SignalState&, GraphState&)>;
  void DrawPlot(const PlotDrawer& draw);

  std::string Stamp();
  void SaveTable(const SaveRequest& request, const std::function<std::string(const SignalState&)>& text);
  void SavePicture(const SaveRequest& request);

  Engine& engine_;
  Prompter& prompter_;
  FormatSettings format_;

 private:
  SaveDialog& dialog_;
  GraphState& graph_;
  QWidget* client_;
  TestPlotView* plot_;
};

}  // namespace brevanto
