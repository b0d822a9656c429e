/*
 * Puts GBK text on the clipboard from the GUI thread and reports whether it holds that text
 * afterwards.
 */
#include "platform/gui/clipboard.h"

#include "platform/gui/gbk_qstring.h"
#include "platform/gui/gui_thread.h"

#include <QClipboard>
#include <QGuiApplication>

int SetClipboardText(const Text& text) {
  int result = 0;
  RunOnGuiThread([&] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    const QString wanted = GbkToQString(text);
    clipboard->setText(wanted);
    // setText reports nothing itself, so the clipboard is read back. Any difference from the
    // wanted text gives 0.
    result = clipboard->text() == wanted ? 1 : 0;
  });
  return result;
}
