// SIGTERM, SIGINT and SIGHUP close the window as its close box does, on the
// UI thread, instead of ending the program in the middle of a recording.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "ui/CloseOnSignals.h"

namespace brevanto {
namespace {

class CountingWindow final : public QWidget {
 public:
  int Closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++Closes;
    event->accept();
  }
};

TEST(CloseOnSignals, EachSignalClosesTheWindowTheNormalWay) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    CountingWindow window;
    window.show();
    const CloseOnSignals closeOnSignals(window);
    ::raise(signal);  // would end the test program without the handler
    QElapsedTimer waited;
    waited.start();
    while (window.Closes == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(window.Closes, 1) << signal;
    EXPECT_FALSE(window.isVisible()) << signal;
  }
}

}  // namespace
}  // namespace brevanto
