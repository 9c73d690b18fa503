#pragma once
// The main window TFMain: the generator, playback, level meter and recorder
// panels, the two analyser panels, the menu and the two timers. It only
// binds its widgets to the controller's MainView and forwards every user
// action to the controller's handler of the same name; a handler that
// fails ends with its message shown, and the window then shows the state.
//
// Widgets carry the names of the controls they stand for, and are public so
// GUI tests can drive them.

#include <array>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>

#include "app/MainController.h"
#include "graph/PanelReadout.h"
#include "ui/PlotImageView.h"
#include "ui/QtSaveDialog.h"

namespace brevanto {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(MainController& controller, MainPlots& plots, Prompter& prompter, QWidget* parent = nullptr);

  // Runs FormCreate and shows the state; the timers start separately, so a
  // test can drive them by hand.
  void Create();
  void StartTimers();
  // What the 100 ms and 500 ms timers do.
  void RunRefresh();
  void RunStatus();
  // Copies the controller's view into the widgets.
  void Sync();

  // Generator.
  QRadioButton *RBtnWhiteNoise, *RBtnSine, *RBtnPulse;
  // LabEditFr1/2 are the frequencies the user types; LabEdit_Fr1/2 the meter's copies of them.
  QLineEdit *LabEditFr1, *LabEditFr2, *LabEditTShift, *LabEditP1Width, *LabEditP2Width;
  QSlider *TrBarFr1, *TrBarFr2, *TrBarTShift, *TrBarP1Width, *TrBarP2Width;
  // Playback.
  QComboBox* CmbBoxAOut;
  QLabel* ImageIsAOut;
  QPushButton* BtnWOutOpen;
  QSlider* TrBarVolume;
  QLabel* LabGetVolume;
  // Level meter.
  // LabEdit_Fr1/2 show the generator's frequencies beside the levels; LabEditFr1/2 take them.
  QLineEdit *LabEdit_Fr1, *LabEdit_Fr2, *LabEditA1Fr1, *LabEditA1Fr2, *LabEditA2Fr1, *LabEditA2Fr2;
  std::array<QLabel*, 4> LevelUnitLabels;
  QCheckBox* ChBoxDB;
  // Recorder.
  QRadioButton *RBtnGenerator, *RBtnRecDev1, *RBtnRecDev2;
  QPushButton *BtnRecord, *BtnFolder, *BtnExplorer;
  QLabel* ImageRecord;
  QLineEdit *EditFile, *LabEditTime, *EditFolder;
  // Analyser panels, index 1 and 2.
  struct AnalyserPanel {
    PlotImageView *WaveImage = nullptr, *SpectrumImage = nullptr;
    QSlider *TBarAX = nullptr, *TBarAY = nullptr, *TBarFX = nullptr, *TBarFY = nullptr;
    QCheckBox *ChBoxSplit = nullptr, *ChBoxLn = nullptr;
    QComboBox* CmbBoxAin = nullptr;
    QPushButton* BtnAInOpen = nullptr;
    QLabel* ImageIsAIn = nullptr;
    QLabel* GeneratorLabel = nullptr;
  };
  std::array<AnalyserPanel, 3> Panels;
  // Menu.
  // The measurement windows' items are the window table's (ui/MeasureWindowTable.h),
  // each found by its ActionName: "menuSineSweep", "menuConvertMP3" and so on.
  QAction *menuFolder, *menuExplorer, *menuExit;
  QAction *menuPlaybackDevice, *menuSoundDevice, *menuColor1;
  QAction *menuHelpContents, *menuAbout;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename Action>
  void Act(Action&& action);
  void BuildGeneratorPanel(QWidget* panel);
  void BuildOutputPanel(QWidget* panel);
  void BuildMeterPanel(QWidget* panel);
  void BuildRecorderPanel(QWidget* panel);
  void BuildAnalyserPanel(QWidget* panel, int index);
  // Save Picture and Copy Picture on the plot's context menu.
  void AddPictureMenu(PlotImageView& view, const std::string& name);
  // The label under the pointer that reads the plot's axes.
  void AddReadout(PlotImageView& view, int panel, PanelPlot plot);
  void BuildMenu();
  void AddMeasureItems(QMenu* menu, MeasureMenu which);
  void ShowPlots();

  MainController& controller_;
  MainPlots& plots_;
  Prompter& prompter_;
  QtSaveDialog pictureDialog_{this};  // the plots' Save Picture
  QTimer timer100ms_, timerStatus_;
  bool closed_ = false;
  int volumeWheel_ = 0;               // the wheel's turn on the volume bar short of a notch
  QStatusBar* statusLine_ = nullptr;  // made when there is first something to say
};

}  // namespace brevanto
