/*
 * Builds the spectrum averaging window over a shared plot: two show switches, the sample count,
 * Start and Close buttons, and a four-line colour legend, with each user action passed on to a
 * SpectrumAveraging model. After each change the window redraws the plot and then the legend, and
 * records the colour scheme it drew so that a later scheme change can be detected. AveragingHandle
 * registers the window as a measure window and asks for refreshes while the engine's averaging
 * runs, or once after the display's scheme changes. Closing the window stops averaging.
 */
#include "measure/averaging/AveragingWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QColor>

#include "ui/MeasureWindowStyle.h"
#include "ui/MeasureWindowTable.h"

namespace brevanto {

namespace {

// Creates a checked box as a child of `parent` at the given place; `w` is only a minimum width.
QCheckBox* PlaceCheckBox(QWidget* parent, int x, int y, int w, int h, const QString& text) {
  auto* box = new QCheckBox(text, parent);
  // Never narrower than its text: fonts standing in for Tahoma run wider.
  box->setGeometry(x, y, std::max(w, box->sizeHint().width()), h);
  // Both show switches start checked; the model's show flags are written only when a box is
  // clicked.
  box->setChecked(true);
  return box;
}

}  // namespace

// A fixed 679 x 475 window with only a close button; the model shares the services' bench, stamp
// and format.
AveragingWindow::AveragingWindow(const MeasurePlotServices& services, QWidget* owner)
    : MeasurePlotWindow(services, owner, Qt::WindowCloseButtonHint, QSize(679, 475)),
      averaging_(services.Bench, services.Stamp, services.Format) {
  setObjectName("TFSpectrumAverage");
  setWindowTitle("Spectrum Averaging");
  QWidget* client = Client();
  Plot().setObjectName("ImageAverage");
  chBoxShow1_ = PlaceCheckBox(client, 8, 440, 103, 23, "Show Generator");
  chBoxShow1_->setObjectName("ChBoxShow1");
  chBoxShow2_ = PlaceCheckBox(client, 117, 440, 142, 23, "Show Recording Device");
  chBoxShow2_->setObjectName("ChBoxShow2");
  QLabel* samples = PlaceLabel(client, 274, 444, "Samples");
  samples->setObjectName("LabSamples");
  editN_ = PlaceEdit(client, 319, 441, 69, 21, "0");
  editN_->setObjectName("EditN");
  editN_->setToolTip("Samples");
  btnStart_ = PlaceButton(client, 404, 439, 70, 25, "Start", "Start Averaging");
  btnStart_->setObjectName("BtnStart");
  QPushButton* btnClose = PlaceButton(client, 488, 439, 70, 25, "Close", "Close");
  btnClose->setObjectName("BtnClose");
  // The legend stands right of the buttons, a line per curve, inside the
  // window's own size.
  for (size_t i = 0; i < swatches_.size(); ++i) {
    // Rows are 11 px apart: for i = 0..3, y is 430, 441, 452 and 463, and each 14 x 8 swatch sits
    // 2 px below its name's top.
    const int y = 430 + static_cast<int>(i) * 11;
    swatches_[i] = new QLabel(client);
    swatches_[i]->setObjectName(QString("LegendSwatch%1").arg(i));
    swatches_[i]->setGeometry(570, y + 2, 14, 8);
    names_[i] = PlaceLabel(client, 590, y, "", 10);
    names_[i]->setObjectName(QString("LegendName%1").arg(i));
  }
  // Fills the legend once, so shownScheme_ holds the scheme in use when the window opens.
  ShowLegend();

  connect(chBoxShow1_, &QCheckBox::clicked, this, [this] { ChBoxShow1Click(); });
  connect(chBoxShow2_, &QCheckBox::clicked, this, [this] { ChBoxShow2Click(); });
  connect(btnStart_, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  // Both exports go through the base window, which reaches the model through Results().
  AddFileMenu(
      "Save As Text File (*.csv)...", "menuSaveAs", [this] { menuSaveAsClick(); }, [this] { menuSavePictureClick(); });
  // Called after every child is placed, so the fixed size covers them all.
  FixSize();
}

void AveragingWindow::DrawSpecAverLn() {
  ShowPlot();
  ShowLegend();
}

void AveragingWindow::ShowLegend() {
  // Recorded before the curves are read, so SchemeChanged turns false once this legend is drawn.
  shownScheme_ = averaging_.ColorScheme();
  const std::array<AverageCurve, 4> curves = averaging_.Curves();
  for (size_t i = 0; i < curves.size(); ++i) {
    const QColor color(static_cast<QRgb>(curves[i].Color));
    swatches_[i]->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(color.name()));
    // The name bytes are read as UTF-8 with an explicit length, so they need no terminating zero;
    // adjustSize lets the label grow with the text.
    names_[i]->setText(QString::fromUtf8(curves[i].Name.data(), static_cast<qsizetype>(curves[i].Name.size())));
    names_[i]->adjustSize();
  }
}

void AveragingWindow::Refresh() {
  // The plot and legend are redrawn first; the count is then read under the engine lock and shown.
  DrawSpecAverLn();
  averaging_.Refresh();
  editN_->setText(QString::fromStdString(averaging_.CountText()));
}

void AveragingWindow::BtnStartClick() {
  averaging_.ToggleStart();
  // The caption is read after the toggle, so it names the next action: "Stop" while running,
  // "Start" otherwise.
  btnStart_->setText(QString::fromStdString(averaging_.StartCaption()));
}

void AveragingWindow::ChBoxShow1Click() {
  averaging_.SetShowGenerator(chBoxShow1_->isChecked());
  DrawSpecAverLn();
}

void AveragingWindow::ChBoxShow2Click() {
  averaging_.SetShowRecordingDevice(chBoxShow2_->isChecked());
  DrawSpecAverLn();
}

void AveragingWindow::menuSaveAsClick() { SaveTable(); }

void AveragingWindow::menuSavePictureClick() { SavePicture(); }

// Any close, by button or title bar, stops averaging and resets the caption before the window is
// hidden.
void AveragingWindow::closeEvent(QCloseEvent* event) {
  averaging_.Close();
  btnStart_->setText(QString::fromStdString(averaging_.StartCaption()));
  event->accept();
}

namespace {

// Redrawn on every refresh while the averaging runs.
class AveragingHandle final : public MeasureWindowHandle {
 public:
  AveragingHandle(const MeasureWindowServices& services, QWidget* owner)
      : engine_(services.Plot.Bench.Engine), window_(services.Plot, owner) {}
  QWidget& Widget() override { return window_; }
  // While averaging runs, and once after a change of colour scheme so the
  // plot and its legend follow it.
  bool RefreshDue() override {
    // Checked first and without the engine lock, so a visible window redraws after a scheme change
    // even while averaging is off.
    if (window_.isVisible() && window_.SchemeChanged()) return true;
    // The engine lock is held only while AveragingOn is read.
    auto lock = engine_.Lock();
    return engine_.State().AveragingOn;
  }
  void Refresh() override { window_.Refresh(); }
  // The generator counts as held for as long as the window is on screen, whether or not averaging
  // runs.
  bool HoldsGenerator() override { return window_.isVisible(); }

 private:
  Engine& engine_;
  AveragingWindow window_;
};

}  // namespace

// Registers the window in the Tests menu at position 2, after a separator; Make builds a new
// handle each time it is called.
MeasureWindowLine AveragingWindowLine() {
  return {.Entry = {.MenuText = "Spectrum Averaging Function...",
                    .ActionName = "menuAveraging",
                    .Menu = MeasureMenu::Tests,
                    .MenuOrder = 2,
                    .SeparatorBefore = true},
          .Icon = QStyle::SP_FileDialogDetailedView,
          .Make = [](const MeasureWindowServices& services, QWidget* owner) {
            return std::make_unique<AveragingHandle>(services, owner);
          }};
}

}  // namespace brevanto
