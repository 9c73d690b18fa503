/*
 * Builds the common frame of the test plot windows and routes their drawing and saving through the
 * engine lock. DrawPlot applies the colour scheme and plot frame to the shared graph state and
 * runs the caller's drawer on the view's canvas while the lock is held, then shows the finished
 * canvas after releasing it. Table saves build their text under the lock and write it through
 * ReplaceFileContent. Picture saves write the canvas as it stands, so they hold whatever DrawPlot
 * last drew.
 */
#include "ui/TestPlotWindow.h"

#include <QMenuBar>

#include "files/AtomicFile.h"
#include "graph/BitmapFile.h"
#include "ui/TestWindowStyle.h"

namespace brevanto {

TestPlotWindow::TestPlotWindow(const TestPlotServices& services, Qt::WindowFlags buttons, const QSize& clientSize)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint | buttons),
      engine_(services.Bench),
      prompter_(services.Ask),
      format_(services.Format),
      dialog_(services.Dialog),
      graph_(services.Graph),
      client_(new QWidget(this)),
      plot_(new TestPlotView(client_)) {
  ApplyTestWindowLook(*this);
  client_->setFixedSize(clientSize);
  setCentralWidget(client_);
}

void TestPlotWindow::AddFileMenu(const QString& tableCaption, const QString& tableName,
                                 std::function<void()> saveTable, std::function<void()> savePicture) {
  QMenu* file = menuBar()->addMenu("File");
  QAction* table = file->addAction(tableCaption);
  table->setObjectName(tableName);
  QAction* picture = file->addAction("Save As Windows Bitmap (*.bmp)...");
  picture->setObjectName("menuSavePicture");
  connect(table, &QAction::triggered, this, std::move(saveTable));
  connect(picture, &QAction::triggered, this, std::move(savePicture));
}

// Lays the window out first, so the size it is fixed to counts the menu bar and client area as
// they now stand.
void TestPlotWindow::FixSize() {
  adjustSize();
  setFixedSize(size());
}

void TestPlotWindow::DrawPlot(const PlotDrawer& draw) {
  {
    // The tick writes what the plots read (averages, device names); draw whole.
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    ApplyColorScheme(s, graph_);
    SetTestPlotFrame(graph_);
    draw(plot_->GetCanvas(), s, graph_);
  }
  // Outside the lock: the drawing is already complete, and turning the canvas into a pixmap reads
  // no engine state.
  plot_->ShowCanvas();
}

std::string TestPlotWindow::Stamp() {
  auto lock = engine_.Lock();
  return engine_.State().TestStamp;
}

void TestPlotWindow::SaveTable(const SaveRequest& request,
                               const std::function<std::string(const SignalState&)>& text) {
  RunSave(dialog_, prompter_, request, [&](const std::string& path) {
    std::string content;
    {
      // Only the building of the text holds the lock. The file write runs after the lock is
      // released, so a slow disk keeps no other lock holder waiting.
      auto lock = engine_.Lock();
      content = text(engine_.State());
    }
    ReplaceFileContent(path, content);
  });
}

void TestPlotWindow::SavePicture(const SaveRequest& request) {
  // The picture as last shown, not a new drawing.
  RunSave(dialog_, prompter_, request, [this](const std::string& path) { SaveBitmapFile(plot_->GetCanvas(), path); });
}

}  // namespace brevanto
