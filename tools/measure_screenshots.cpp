// Renders the measurement windows on the virtual devices for the help:
// measure_screenshots <folder> writes sine-sweep.png, averaging.png,
// localization.png, convert-mp3.png and report-window.png there, and
// report-html.png, the saved report's page as Qt's rich text draws it.

#include <iostream>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextDocument>

#include "MeasureWindowsFixture.h"

namespace brevanto {
namespace {

using test::MeasureWindowsFixture;

// Showing the window and processing events lets it lay out and paint before grab() captures it. A
// failed write is reported and returns false, which stops main.
bool Save(QWidget& window, const std::string& path) {
  window.show();
  QApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(path), "PNG");
  if (!saved) std::cerr << "cannot write " << path << "\n";
  return saved;
}

bool ShotSineSweep(const std::string& folder) {
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  // Both devices are open and the window is shown before Start is pressed.
  m.windows.ShowWindow<SweepWindow>();
  m.Run(250);
  m.windows.Window<SweepWindow>().BtnStartClick();
  m.Run(100000);  // stopped part way, as a user would see it running
  return Save(m.windows.Window<SweepWindow>(), folder + "/sine-sweep.png");
}

bool ShotAveraging(const std::string& folder) {
  MeasureWindowsFixture m;
  {
    // The frequencies change under the engine lock before the devices open, so the averaging runs
    // on 1000 and 3000 Hz tones.
    auto lock = m.workbench.GetEngine().Lock();
    m.State().FreqL = 1000;
    m.State().FreqR = 3000;
  }
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.windows.ShowWindow<AveragingWindow>();
  m.windows.Window<AveragingWindow>().BtnStartClick();
  m.Run(5000);
  return Save(m.windows.Window<AveragingWindow>(), folder + "/averaging.png");
}

bool ShotLocalization(const std::string& folder) {
  // The fixture text sets a speed of sound of 343, which matches the velocity typed into the
  // window below; pulses suit the room microphone.
  MeasureWindowsFixture m("mic_cm=12,room_c=343");
  {
    auto lock = m.workbench.GetEngine().Lock();
    SetGeneratorMode(m.State(), GeneratorMode::Pulses);
  }
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::RoomMic);
  m.windows.ShowWindow<LocalizationWindow>();
  m.windows.Window<LocalizationWindow>().findChild<QLineEdit*>("LabEditVelocity")->setText("343");
  m.Run(2000);
  return Save(m.windows.Window<LocalizationWindow>(), folder + "/localization.png");
}

bool ShotConvertMp3(const std::string& folder) {
  MeasureWindowsFixture m;
  {
    auto lock = m.workbench.GetEngine().Lock();
    // Only a record path is set; this shot opens no device.
    m.workbench.GetRecorder().Files().RecordFilePath = "/home/user/Music/record004.wav";
  }
  m.windows.ShowWindow<ConvertMp3Window>();
  return Save(m.windows.Window<ConvertMp3Window>(), folder + "/convert-mp3.png");
}

// The page with its embedded pictures handed to the document as resources,
// since rich text does not read data URLs itself.
bool SaveHtmlPicture(const std::string& html, const std::string& path) {
  QTextDocument page;
  const QString text = QString::fromStdString(html);
  // Group 1 is the whole data URL, registered as the name the page refers to; group 2 is the
  // base64 PNG payload decoded into the image.
  static const QRegularExpression picture("src=\"(data:image/png;base64,([^\"]+))\"");
  for (auto it = picture.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    page.addResource(QTextDocument::ImageResource, QUrl(match.captured(1)),
                     QImage::fromData(QByteArray::fromBase64(match.captured(2).toLatin1()), "PNG"));
  }
  page.setHtml(text);
  // A fixed text width fixes the layout, so page.size() gives the image height. The fill is needed
  // because a new RGB32 image is not cleared.
  page.setTextWidth(1180);
  QImage image(page.size().toSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  page.drawContents(&painter);
  // Painting ends before the image is saved.
  painter.end();
  const bool saved = image.save(QString::fromStdString(path), "PNG");
  if (!saved) std::cerr << "cannot write " << path << "\n";
  return saved;
}

bool ShotReport(const std::string& folder) {
  MeasureWindowsFixture m("h2_db=-75,h3_db=-85,crosstalk_db=-80,noise_db=-92");
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(500);
  m.windows.ShowWindow<ReportWindow>();
  ReportWindow& window = m.windows.Window<ReportWindow>();
  window.BtnStartClick();
  m.Run(20000);
  // Waits for the analysis to finish; the shot fails if RunUntil gives up or no result is
  // produced.
  if (!m.RunUntil([&window] { return !window.Model().Running(); })) return false;  // the worker's analysis
  const ReportRun& run = window.Model();
  if (!run.Result()) return false;
  window.resize(1280, 720);  // as on a 1280 x 720 screen
  return Save(window, folder + "/report-window.png") &&
         SaveHtmlPicture(report::ReportHtml(*run.Result(), run.Context()), folder + "/report-html.png");
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The folder defaults to the current directory. && stops at the first failing shot, and the exit
  // status is then 1.
  const std::string folder = argc > 1 ? argv[1] : ".";
  const bool ok = brevanto::ShotSineSweep(folder) && brevanto::ShotAveraging(folder) &&
                  brevanto::ShotLocalization(folder) && brevanto::ShotConvertMp3(folder) &&
                  brevanto::ShotReport(folder);
  return ok ? 0 : 1;
}
