/*
 * Every public function hands its work to the GUI thread through RunOnGuiThread and carries any
 * result back in a captured local. RuntimeStartup comes first: it creates the application object
 * only when none exists yet, and leaves ending the message loop to the window registry. Exit
 * routines are collected under a mutex and run at process exit through atexit, newest first, but
 * only once RunMessageLoop has marked the loop ended.
 */
#include "platform/gui/window_runtime.h"

#include "platform/gui/application_object.h"
#include "platform/gui/fatal_error_box.h"
#include "platform/gui/gui_event_pump.h"
#include "platform/gui/gui_thread.h"
#include "platform/gui/qt_translations.h"
#include "platform/gui/runtime_window.h"
#include "platform/gui/window_registry.h"
#include "platform/kernel/fatal_error.h"
#include "platform/kernel/gbk_literal.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct ExitRoutines {
  std::mutex mutex;
  std::vector<void (*)()> routines;
  bool loopEnded = false;
};

// Never destroyed: worker threads that outlive the windows may still reach it while the process
// ends.
ExitRoutines& Exits() {
  static auto* exits = new ExitRoutines;
  return *exits;
}

void RunExitRoutines() {
  std::vector<void (*)()> routines;
  {
    std::lock_guard lock(Exits().mutex);
    // A process that exits before RunMessageLoop has returned runs none of the routines.
    if (!Exits().loopEnded) return;
    // The routines run after the lock is released, so one that calls RegisterExitRoutine does not
    // block on the mutex.
    routines.swap(Exits().routines);
  }
  // Reverse order: with A registered before B, B runs first.
  for (auto routine = routines.rbegin(); routine != routines.rend(); ++routine) (*routine)();
}

} // namespace

void RuntimeStartup() {
  if (QApplication::instance() == nullptr) {
    CreateApplicationObject();
    InstallQtTranslations();
  }
  InstallFatalErrorBox();
  PumpGuiEventsWhileWaitingForMessages();
  // The registry calls QCoreApplication::exit itself once its last runtime window has closed.
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("sans-serif")});
  font.setPixelSize(12);
  QApplication::setFont(font);
}

void RegisterExitRoutine(void (*routine)()) {
  static std::once_flag installed;
  // The atexit hook is installed once, on the first registration.
  std::call_once(installed, [] { std::atexit(RunExitRoutines); });
  std::lock_guard lock(Exits().mutex);
  Exits().routines.push_back(routine);
}

void LoadStartWindow(const WindowDefinition& window) {
  bool opened = false;
  RunOnGuiThread([&] { opened = OpenRuntimeWindow(window, false) != nullptr; });
  if (!opened) EndProgramWithError("载入启动窗口失败"_gbk);
}

bool LoadWindow(const WindowDefinition& window, bool modal) {
  bool opened = false;
  RunOnGuiThread([&] {
    // A QPointer turns null if the window is deleted, so it can be compared safely after the
    // created handler has run.
    QPointer<RuntimeWindow> created = OpenRuntimeWindow(window, modal);
    opened = created != nullptr;
    if (!opened || !modal) return;
    QEventLoop loop;
    QObject::connect(created.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // If the created handler already closed the window, its destroyed signal has fired, and the
    // loop would never end.
    if (FindRuntimeWindow(window.name) == created) loop.exec();
  });
  return opened;
}

void RunMessageLoop() {
  RunUntilLastWindowCloses();
  CloseGuiThreadCalls();
  std::lock_guard lock(Exits().mutex);
  Exits().loopEnded = true;
}

bool IsWindowOpen(std::string_view window) {
  bool open = false;
  RunOnGuiThread([&] { open = FindRuntimeWindow(window) != nullptr; });
  return open;
}

PropertyValue GetControlProperty(ControlRef control, int number) {
  PropertyValue value;
  RunOnGuiThread([&] {
    if (RuntimeWindow* window = FindRuntimeWindow(control.window))
      value = window->GetProperty(control.control, number);
  });
  return value;
}

void SetControlProperty(ControlRef control, int number, const PropertyValue& value) {
  RunOnGuiThread([&] {
    if (RuntimeWindow* window = FindRuntimeWindow(control.window))
      window->SetProperty(control.control, number, value);
  });
}

void PopupMenu(ControlRef menu) {
  RunOnGuiThread([&] {
    RuntimeWindow* window = FindRuntimeWindow(menu.window);
    // An unknown window or menu name shows nothing.
    if (QMenu* shown = window != nullptr ? window->Menu(menu.control) : nullptr)
      shown->popup(QCursor::pos() + QPoint(3, 3));
  });
}
