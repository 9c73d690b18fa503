/*
 * Builds a Qt file dialog for each request, either to save a new or existing file or to open an
 * existing one. It returns the chosen path with native separators, or nothing when the user
 * cancels.
 */
#include "ui/QtSaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "files/StartFolder.h"

namespace brevanto {

std::optional<std::string> QtSaveDialog::AskSavePath(const SaveRequest& request) {
  // Over the window that asked, so a stay-on-top measurement window cannot hide it.
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : owner_.data();
  QFileDialog dialog(parent, QString::fromStdString(request.Title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without a folder lands in the folder the program was started in.
  dialog.setDirectory(QString::fromStdString(StartFolder().string()));
  dialog.setNameFilter(QString::fromStdString(request.Filter));
  // Added to a typed name that has no suffix of its own.
  dialog.setDefaultSuffix(QString::fromStdString(request.DefaultSuffix));
  dialog.selectFile(QString::fromStdString(request.DefaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Only the first selected file is used, and its separators become the platform's own.
  return QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
}

std::optional<std::string> QtSaveDialog::AskOpenPath(const std::string& title, const std::string& filter) {
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : owner_.data();
  QFileDialog dialog(parent, QString::fromStdString(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDirectory(QString::fromStdString(StartFolder().string()));
  dialog.setNameFilter(QString::fromStdString(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
}

}  // namespace brevanto
