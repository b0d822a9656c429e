#include "platform/gui/save_dialog_folder.h"

#include "platform/fs/ini_file.h"
#include "platform/fs/path_mapping.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A small file of its own on drive C:, the user's private data folder; it is replaced whole at
// each choice, so a program killed meanwhile leaves the folder before or the new one.
constexpr const char* kFile = "C:\\save-dialog.ini";
constexpr const char* kSection = "LastVisited";
constexpr const char* kKey = "Folder";

// A relative path would be taken from the current folder, which is only where the program
// happened to be started from.
bool IsFolder(const QString& path) { return QDir::isAbsolutePath(path) && QFileInfo(path).isDir(); }

QString KeptFolder() {
  const auto posix = ToPosixPath(ReadIniValue(kFile, kSection, kKey, ""));
  return posix ? QString::fromStdString(*posix) : QString();
}

// Qt reads XDG_DOWNLOAD_DIR from the user's user-dirs.dirs, as xdg-user-dir does, and gives
// ~/Downloads where that file names none.
QString DownloadFolder() {
  const QString named = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return IsFolder(named) ? named : QDir::homePath();
}

} // namespace

QString SaveDialogStartFolder() {
  const QString kept = KeptFolder();
  return IsFolder(kept) ? kept : DownloadFolder();
}

void KeepSaveDialogFolder(const QString& chosenFile) {
  const Text folder = ToWindowsPath(QFileInfo(chosenFile).absolutePath().toStdString());
  if (!folder.empty()) WriteIniValue(kFile, kSection, kKey, folder);
}
