// The main function of the tests that draw: text on a canvas goes through
// Qt's font engine, which needs a QGuiApplication. The tests run offscreen.
#include <cstdlib>

#include <gtest/gtest.h>
#include <QGuiApplication>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
