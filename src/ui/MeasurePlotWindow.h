#pragma once
// What the sine sweep and the averaging windows share: the plot of their
// measurement's results shown in one piece once drawn, and a File menu that
// saves the results as a table or the plot as last drawn. What is drawn and
// written, and the default file names, come from the measurement.

#include <functional>
#include <string>

#include <QMainWindow>

#include "engine/Prompter.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/MeasureBench.h"
#include "measure/MeasureResults.h"
#include "measure/StampSource.h"
#include "ui/MeasurePlotView.h"

namespace brevanto {

struct MeasurePlotServices {
  MeasureBench Bench;
  Prompter& Ask;
  SaveDialog& Dialog;
  FormatSettings Format;
  SharedStamp& Stamp;
};

class MeasurePlotWindow : public QMainWindow {
 public:
  MeasurePlotView& Plot() { return *plot_; }

 protected:
  // A fixed-size window with a client area of `clientSize` whose top left
  // holds the plot image, owned by `owner`: a dialog-type window, since the
  // desktop keeps only those above their owner and minimises them with it.
  MeasurePlotWindow(const MeasurePlotServices& services, QWidget* owner, Qt::WindowFlags buttons,
                    const QSize& clientSize);

  QWidget* Client() { return client_; }
  // The File menu: the table command under `tableCaption`, then the picture.
  void AddFileMenu(const QString& tableCaption, const QString& tableName, std::function<void()> saveTable,
                   std::function<void()> savePicture);
  // Fixes the window to its laid-out size.
  void FixSize();

  // The window's measurement.
  virtual MeasureResults& Results() = 0;

  // Redraws the plot image and shows it.
  void ShowPlot();
  // Asks for a path and writes the table there.
  void SaveTable();
  // Asks for a path and saves the plot there as last shown.
  void SavePicture();

  // Shown by the program (not restored by the desktop): draws the results
  // and gives the default export names a new stamp.
  void showEvent(QShowEvent* event) override;

 private:
  Prompter& prompter_;
  SaveDialog& dialog_;
  QWidget* client_;
  MeasurePlotView* plot_;
};

}  // namespace brevanto
