#pragma once
// The application's last line: an exception that escapes an event handler
// is shown in a message box instead of ending the program. Handlers of the
// main window already report their own failures; this catches the rest.

#include <QApplication>

namespace brevanto {

class BrevantoApplication : public QApplication {
  Q_OBJECT
 public:
  BrevantoApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace brevanto
