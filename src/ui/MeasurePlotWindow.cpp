/*
 * Builds the plot window the measurement windows share: a fixed client area holding the plot
 * label, a picture context menu and a pointer readout on that label, and a File menu whose
 * commands the subclass supplies. ShowPlot draws the subclass's results into the plain canvas. On
 * a screen with a pixel ratio above 1 it draws them again into a sharp canvas at that scale and
 * shows that one instead. The bitmap export always writes the plain canvas.
 */
#include "ui/MeasurePlotWindow.h"

#include <QMenuBar>
#include <QShowEvent>

#include "graph/BitmapFile.h"
#include "graph/PanelReadout.h"
#include "ui/MeasureWindowStyle.h"
#include "ui/PictureMenu.h"
#include "ui/PlotGrid.h"
#include "ui/PointerReadout.h"

namespace brevanto {

MeasurePlotWindow::MeasurePlotWindow(const MeasurePlotServices& services, QWidget* owner, Qt::WindowFlags buttons,
                                     const QSize& clientSize)
    : QMainWindow(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | buttons),
      prompter_(services.Ask),
      dialog_(services.Dialog),
      client_(new QWidget(this)),
      plot_(new MeasurePlotView(client_)) {
  ApplyMeasureWindowLook(*this);
  // The context menu takes whatever pixmap the label shows, so on a sharp screen it saves or
  // copies the scaled drawing, offered under the window title.
  new PictureMenu(*plot_, dialog_, prompter_, [this](QPoint) {
    return PictureMenu::Picture{plot_->pixmap().toImage(), windowTitle().toStdString()};
  });
  // Pointer positions in the label's coordinates are turned into readout text by
  // MeasurePlotReadout.
  new PointerReadout(*plot_, [](QPoint at) { return MeasurePlotReadout(at.x(), at.y()); });
  client_->setFixedSize(clientSize);
  setCentralWidget(client_);
}

void MeasurePlotWindow::AddFileMenu(const QString& tableCaption, const QString& tableName,
                                    std::function<void()> saveTable, std::function<void()> savePicture) {
  QMenu* file = menuBar()->addMenu("File");
  QAction* table = file->addAction(tableCaption);
  table->setObjectName(tableName);
  QAction* picture = file->addAction("Save As Windows Bitmap (*.bmp)...");
  picture->setObjectName("menuSavePicture");
  connect(table, &QAction::triggered, this, std::move(saveTable));
  connect(picture, &QAction::triggered, this, std::move(savePicture));
}

void MeasurePlotWindow::FixSize() {
  // adjustSize first lays the window out around the client area and the menu bar; fixing that size
  // afterwards keeps the user from resizing it.
  adjustSize();
  setFixedSize(size());
}

void MeasurePlotWindow::ShowPlot() {
  Results().DrawPlot(plot_->GetCanvas());
  const int scale = CanvasScaleFor(*this);
  // At scale 1 the plain canvas is already the right picture, so no second drawing is made.
  if (scale == 1) return plot_->ShowCanvas();
  Results().DrawPlot(plot_->SharpCanvas(scale));
  plot_->ShowSharpCanvas();
}

void MeasurePlotWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A spontaneous show comes from the desktop; only a show made by the program redraws and calls
  // Results().Show().
  if (event->spontaneous()) return;
  ShowPlot();
  Results().Show();
}

void MeasurePlotWindow::SaveTable() {
  RunSave(dialog_, prompter_, Results().CsvRequest(), [this](const std::string& path) { Results().SaveCsv(path); });
}

void MeasurePlotWindow::SavePicture() {
  // The picture as last shown, not a new drawing.
  RunSave(dialog_, prompter_, Results().BitmapRequest(),
          [this](const std::string& path) { SaveBitmapFile(plot_->GetCanvas(), path); });
}

}  // namespace brevanto
