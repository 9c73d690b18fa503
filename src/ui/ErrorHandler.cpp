#include "ui/ErrorHandler.h"

#include <exception>

#include <QMessageBox>
#include <QTimer>

namespace brevanto {

bool BrevantoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    const QString message = QString::fromLocal8Bit(e.what());
    // Shown from the event loop, not from inside the failed delivery.
    QTimer::singleShot(0, this, [message] { QMessageBox::critical(nullptr, "Brevanto", message); });
    return true;
  }
}

}  // namespace brevanto
