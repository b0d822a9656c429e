#include "platform/gui/threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

bool StartThread(ThreadRoutine routine, std::intptr_t parameter, ThreadHandle* handleHolder) {
  static std::atomic<ThreadHandle> lastHandle{0};
  if (routine == nullptr) return false;
  try {
    std::thread(routine, parameter).detach();
  } catch (const std::system_error&) {
    return false;
  }
  if (handleHolder != nullptr) *handleHolder = ++lastHandle;
  return true;
}

void DelayWithEvents(int milliseconds) {
  if (milliseconds <= 0) return;
  if (QCoreApplication::instance() == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
  QEventLoop loop;
  while (!deadline.hasExpired()) {
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    wake.start(std::chrono::milliseconds(deadline.remainingTime()));
    // Once the program's message loop has been told to end, Qt ends every nested loop of the GUI
    // thread and refuses to start new ones. The wait then handles one batch of events at a time,
    // so that it still lasts its time and workers' calls are still answered.
    if (loop.exec() != 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void ProcessEvents() { QCoreApplication::processEvents(); }
