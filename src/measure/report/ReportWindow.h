#pragma once
// The sound card report window: Start/Stop, the progress bar with the
// step's name, then the summary table (each figure with its grade) and the
// plots; Save Report writes the HTML page and the JSON file beside it.
// The station row (StationPanel) names the unit, judges each run against a
// limits file and keeps it in a store when asked.
// The run, its report and its files live in ReportRun; this window shows
// them and forwards the user's actions. The analysis runs on a worker
// thread, so the window answers while it goes on and shows the report on
// the first refresh after it is done.
//
// Below the buttons, the measuring input: a calibration file and the volts
// of a full-scale sine for the recording device (InputChoice, remembered per
// device), applied to the report shown and saved, and "Compare with...",
// which draws a saved report's curves over this one's.
//
// Then the run's conditions: the rates, sample formats and channel pairs
// the chosen devices take (ReportFormatChoices.h), the window's own 44.1
// kHz 16-bit 1,2 first; another choice runs on streams of the report's own
// at that format.

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Prompter.h"
#include "files/NumberFormat.h"
#include "measure/ExportFlow.h"
#include "measure/InputChoice.h"
#include "measure/report/ReportFormatChoices.h"
#include "measure/report/ReportRun.h"
#include "report/SavedReport.h"
#include "ui/PlotGrid.h"
#include "ui/StationPanel.h"

namespace brevanto {

class ReportWindow final : public QMainWindow {
  Q_OBJECT
 public:
  // `owner`: the main window, which the report window stays above;
  // `format`: the decimal separator of the figures shown.
  ReportWindow(const MeasureBench& bench, Prompter& prompter, SaveDialog& dialog, const FormatSettings& format,
               QWidget* owner = nullptr);

  ReportRun& Model() { return run_; }
  StationPanel& Station() { return *station_; }

  // The 100 ms refresh: the station's stored run or history when they are
  // in, the run's next step, then what it shows.
  void Refresh();
  void BtnStartClick();
  void BtnSaveClick();
  // The calibration file: chosen in a dialog, or none.
  void BtnCalibrationClick();
  void BtnNoCalibrationClick();
  void EditFullScaleDone();
  // Loads a saved report to draw over this one's plots, or ends the
  // comparison when one is drawn.
  void BtnCompareClick();
  // The main window closes: no question, a running report stops.
  void CloseWithOwner();
  // Called with true as the window shows and with false as it closes: the
  // report places its capture by the devices' times, which the devices'
  // streams must then tell to within a few milliseconds (the main window's
  // own streams need not).
  void SetStreamTiming(std::function<void(bool)> useTimed) { useTimed_ = std::move(useTimed); }

  const InputChoice& Input() const { return input_; }
  // What the row offers for the devices chosen now, and what is chosen in it.
  const ReportFormatOffer& Offer() const { return offer_; }
  ReportFormatChoice Choice() const;
  // The saved report drawn over this one's plots, if any.
  const std::optional<report::SavedReport>& Overlay() const { return overlay_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowProgress();
  void ShowReport();
  // The table and the plots of the result as it stands (the input's
  // calibration applied, the comparison drawn over).
  void ShowFiguresAndPlots();
  // The plots alone, at the scale their cells ask for.
  void DrawPlots();
  // The recording device's choice, applied to the run and shown.
  void TakeDevice();
  void ApplyInput();
  // The row's choices for the devices chosen now, keeping what is chosen
  // where it is still offered.
  void ShowOffer();

  ReportRun run_;
  Prompter& prompter_;
  SaveDialog& dialog_;
  const DisplaySettings& display_;
  const PlaybackDevices& playback_;
  const RecordingDevices& recording_;
  FormatSettings format_;
  InputChoice input_;
  std::optional<report::SavedReport> overlay_;
  std::string overlayName_;
  bool shownResult_ = false;
  bool closingWithOwner_ = false;
  std::function<void(bool)> useTimed_;
  int shownScheme_ = 0;  // the colour scheme the plots were drawn in
  QPushButton* btnStart_;
  QPushButton* btnSave_;
  QProgressBar* progress_;
  QLabel* step_;
  QTableWidget* table_;
  QPushButton* btnCalibration_;
  QLabel* calibration_;
  QLineEdit* fullScale_;
  QPushButton* btnCompare_;
  QLabel* compared_;
  StationPanel* station_;
  ReportFormatOffer offer_;
  QComboBox* rates_;
  QComboBox* formats_;
  QComboBox* outPairs_;
  QComboBox* inPairs_;
  PlotGrid* plots_;  // one for each of report::ReportPlots()
};

}  // namespace brevanto
