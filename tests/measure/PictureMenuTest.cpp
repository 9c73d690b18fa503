#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <filesystem>

#include "MeasureWindowsFixture.h"
#include "TempDir.h"
#include "ui/MeasurePlotView.h"

namespace brevanto::test {
namespace {

// Save Picture writes the plot as the window shows it, as PNG, under the
// name the user chose; Copy Picture puts the same picture on the clipboard;
// a path that can not be written is said, naming it. The plot also reads
// its axes under the pointer.
TEST(PictureMenu, SavesAndCopiesThePlotAsShown) {
  TempDir folder;
  MeasureWindowsFixture m;
  m.OpenPlayback();
  m.OpenRecording(MeasureWindowsFixture::Loopback);
  m.Run(1010);
  m.windows.ShowWindow<AveragingWindow>();
  AveragingWindow& window = m.windows.Window<AveragingWindow>();
  window.BtnStartClick();
  m.Run(1000);
  const QImage shown = window.findChild<MeasurePlotView*>()->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());

  m.dialog.answer = folder / "averages";
  window.findChild<QAction*>("SavePicture")->trigger();
  ASSERT_EQ(m.dialog.asked.size(), 1u);
  EXPECT_EQ(m.dialog.asked[0].Title, "Save Picture");
  EXPECT_EQ(m.dialog.asked[0].DefaultName, window.windowTitle().toStdString());
  const QImage saved(QString::fromStdString(folder / "averages.png"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), shown.size());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));

  window.findChild<QAction*>("CopyPicture")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            shown.convertToFormat(QImage::Format_RGB32));

  // The plot reads its axes under the pointer.
  auto* view = window.findChild<MeasurePlotView*>();
  GraphState g;
  SetMeasurePlotFrame(g);
  QMouseEvent move(QEvent::MouseMove, QPointF(g.TestPlotLeft, g.TestPlotTop), view->mapToGlobal(QPointF(0, 0)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &move);
  EXPECT_EQ(view->findChild<QLabel*>("Readout")->text(), "10 Hz, 0.0 dB");

  const std::string nowhere = folder / "no such folder/plot.png";
  m.dialog.answer = nowhere;
  window.findChild<QAction*>("SavePicture")->trigger();
  ASSERT_FALSE(m.prompter.Messages.empty());
  EXPECT_NE(m.prompter.Messages.back().find(nowhere), std::string::npos) << m.prompter.Messages.back();
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace brevanto::test
