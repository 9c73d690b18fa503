/*
 * Shows warnings and yes/no questions as message boxes over the owner window.
 */
#include "ui/QtPrompter.h"

#include <QMessageBox>
#include <QTimer>

namespace brevanto {

void QtPrompter::Message(const std::string& text) {
  const QString message = QString::fromStdString(text);
  // A zero-delay timer defers the box to the event loop, so Message returns at once; the text is
  // captured by value.
  QTimer::singleShot(0, this, [this, message] { QMessageBox::warning(owner_, "Brevanto", message); });
}

bool QtPrompter::Confirm(const std::string& text) {
  return QMessageBox::question(owner_, "Confirm", QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace brevanto
