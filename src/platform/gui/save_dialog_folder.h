#pragma once
// The folder in which the save dialog opens: the folder of the file last chosen in it, kept in the
// data folder so that it outlives the run; before any choice (or once that folder is gone), the
// user's download folder, else the home folder. Never the current folder, which is only wherever
// the program happened to be started from. Used on the GUI thread.
#ifndef ORVANE_PLATFORM_GUI_INTERNAL
#error only platform/gui should include this header.
#endif

#include <QString>

// An absolute path.
[[nodiscard]] QString SaveDialogStartFolder();

// Keeps the folder of the chosen file (an absolute path) for the next dialog, of this run or a
// later one. A folder whose path cannot be kept leaves the one kept before.
void KeepSaveDialogFolder(const QString& chosenFile);
