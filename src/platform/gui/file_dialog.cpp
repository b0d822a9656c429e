#include "platform/gui/window_runtime.h"

#include "platform/fs/path_mapping.h"
#include "platform/gui/gbk_qstring.h"
#include "platform/gui/gui_thread.h"
#include "platform/gui/runtime_window.h"
#include "platform/gui/save_dialog_folder.h"
#include "platform/gui/window_registry.h"
#include "platform/kernel/gbk_utf8.h"

#include <QFileDialog>

namespace {

// "*.jpg;*.mp4" is the program's way of writing a filter; Qt separates patterns with blanks.
QString ToNameFilter(const Text& filter) {
  return GbkToQString(filter).replace(QLatin1Char(';'), QLatin1Char(' '));
}

} // namespace

bool OpenFileDialog(ControlRef dialog) {
  bool chosen = false;
  RunOnGuiThread([&] {
    RuntimeWindow* window = FindRuntimeWindow(dialog.window);
    RuntimeWindow::CommonDialog* state =
        window != nullptr ? window->Dialog(dialog.control) : nullptr;
    if (state == nullptr) return;
    // The dialog is Qt's own rather than the desktop's, so it looks the same everywhere and tests
    // can answer it.
    QFileDialog box(window);
    box.setObjectName(QStringLiteral("SaveDialog"));
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    if (!state->filter.empty()) box.setNameFilter(ToNameFilter(state->filter));
    // A bare name, as the program presets, is proposed in the start folder; a preset with a
    // folder in it opens in that folder.
    box.setDirectory(SaveDialogStartFolder());
    const std::string preset = GbkToUtf8(state->fileName);
    if (preset.find_first_of("\\/:") == std::string::npos) {
      box.selectFile(QString::fromStdString(preset));
    } else if (const auto path = ToPosixPath(state->fileName)) {
      box.selectFile(QString::fromStdString(*path));
    }
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return;
    const QString chosenFile = box.selectedFiles().constFirst();
    // A path that the program could not write by name again counts as no choice.
    const Text path = ToWindowsPath(chosenFile.toStdString());
    if (path.empty()) return;
    state->fileName = path;
    KeepSaveDialogFolder(chosenFile);
    chosen = true;
  });
  return chosen;
}
