#include "platform/gui/application_object.h"

#include <QApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;

// Installed only while the application object is built, on the one thread that exists then. A
// fatal message at that point is Qt failing to open its platform, that is, a display. Qt's
// warnings still pass, since they name the cause when it is not a missing display.
void EndWhenNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    previousHandler(type, context, message);
    return;
  }
  std::fputs("Orvane: no display was found to show the window on. Set DISPLAY (or WAYLAND_DISPLAY) "
             "to a running display, or start Orvane under xvfb-run.\n",
             stderr);
  std::fflush(stderr);
  // Nothing else of the half-built application may run, not even exit handlers.
  std::_Exit(1);
}

} // namespace

void CreateApplicationObject() {
  static int argc = 1;
  static char name[] = "orvane";
  static char* argv[] = {name, nullptr};
  previousHandler = qInstallMessageHandler(EndWhenNoDisplay);
  // Never deleted: worker threads that outlive the windows may still reach it while the process
  // ends.
  new QApplication(argc, argv);
  qInstallMessageHandler(previousHandler);
}
