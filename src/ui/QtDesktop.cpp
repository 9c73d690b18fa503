#include "ui/QtDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace brevanto {

// Carries out the desktop requests through Qt: a folder dialog over the owner window, opening a
// path with the user's associated viewer, looking a program up on the search path, and starting
// one detached from this process.
std::optional<std::string> QtDesktop::BrowseForFolder(const std::string& title, const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(owner_, QString::fromStdString(title),
                                                           QString::fromStdString(start), QFileDialog::ShowDirsOnly);
  // Cancelling the dialog gives an empty string, which is reported as no folder.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

bool QtDesktop::OpenWithViewer(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::string QtDesktop::FindProgram(const std::string& name) {
  // Empty when no such program is found.
  return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

void QtDesktop::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& a : arguments) list << QString::fromStdString(a);
  QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace brevanto
